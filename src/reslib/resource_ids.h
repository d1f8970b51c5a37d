/* Command and control ids shared by the resource library's templates and the
   program's code. Plain #defines: read by windres and by C++. */
#ifndef KH_RESOURCE_IDS_H
#define KH_RESOURCE_IDS_H

/* File menu */
#define IDM_EXIT 1064

/* Child windows of the main window */
#define ID_TREE 9000
#define ID_INFO1 9001
#define ID_INFO2 9002
#define ID_INFO3 9003
#define ID_PERSONLIST 9013
#define ID_GETTINGSTARTED 9021

#endif
