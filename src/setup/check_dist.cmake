# cmake -DDIR=<dist> -DOBJDUMP=<objdump> -P check_dist.cmake: the
# distribution folder holds exactly the files setup installs and setup
# itself, and its binaries carry no debug information.
file(GLOB found RELATIVE ${DIR} ${DIR}/*)
list(SORT found)
set(expected ctl3dv2.dll kinhaven.exe kinhaven.hlp kinhavrl.dll setup.exe)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "distribution folder holds [${found}], expected [${expected}]")
endif()
foreach(binary ctl3dv2.dll kinhaven.exe kinhavrl.dll setup.exe)
  execute_process(COMMAND ${OBJDUMP} -h ${DIR}/${binary} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${binary}: ${OBJDUMP} failed")
  endif()
  if(sections MATCHES "\\.debug_")
    message(FATAL_ERROR "${binary} on the distribution disk has debug information")
  endif()
endforeach()
