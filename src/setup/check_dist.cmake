# cmake -DDIR=<dist> -P check_dist.cmake: the distribution folder holds
# exactly the files setup installs and setup itself.
file(GLOB found RELATIVE ${DIR} ${DIR}/*)
list(SORT found)
set(expected ctl3dv2.dll kinhaven.exe kinhaven.hlp kinhavrl.dll setup.exe)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "distribution folder holds [${found}], expected [${expected}]")
endif()
