/* Command and control ids shared by the resource library's templates and the
   program's code. Plain #defines: read by windres and by C++, core included.
   IDM_ menu commands, ID_BTN_ toolbar buttons, ID_ child windows of the main
   window, IDC_<dialog>_ dialog controls, IDH_ help contexts. An id's number
   is written here and nowhere else; string numbers live in string_list.inc. */
#ifndef KH_RESOURCE_IDS_H
#define KH_RESOURCE_IDS_H

/* Help context numbers: the topic of KINHAVEN.HLP that F1 opens in each
   dialog, the system's file, font and print dialogs included (kinhaven.hlt
   maps its topics to them), and the Getting Started topic. The
   configuration and the page setup dialogs share IDH_CONFIG. */
#define IDH_GETTINGSTARTED 41000
#define IDH_ABOUT 41001
#define IDH_DELETE 41002
#define IDH_DESCENDANTS 41003
#define IDH_FIND 41004
#define IDH_CONFIG 41005
#define IDH_PEDIGREE 41006
#define IDH_RESTORE 41007
#define IDH_PRINT_RANGE 41008
#define IDH_PICTURE 41009
#define IDH_OPEN 41010
#define IDH_SAVE_AS 41011
#define IDH_FAMILY 41012
#define IDH_MERGE 41013
#define IDH_FONT 41014
#define IDH_PRINT 41015
#define IDH_PICTURE_FILE 41016
#define IDH_MARRIAGE 41017
#define IDH_PRINTING 41018
#define IDH_PARENT 41021
#define IDH_PERSON 41022
#define IDH_UNLINK 41025
#define IDH_RELATIONSHIP 41100

/* File menu */
#define IDM_EXIT 1064

/* Child windows of the main window */
#define ID_TREE 9000
#define ID_INFO1 9001
#define ID_INFO2 9002
#define ID_INFO3 9003
#define ID_PERSONLIST 9013
#define ID_GETTINGSTARTED 9021

/* Commands of the main menu */
#define IDM_RECENT1 120
#define IDM_RECENT2 121
#define IDM_RECENT3 122
#define IDM_RECENT4 123
#define IDM_PRINTALL 103
#define IDM_LINKPARENTS 109
#define IDM_LINKMARRIAGE 110
#define IDM_UNLINK 114
#define IDM_OPENFILE 1028
#define IDM_TAKEOFF 1029
#define IDM_SEPARATE 1030
#define IDM_IMPORTGED 1031
#define IDM_EXPORTGED 1032
#define IDM_EXPORTCSV 1033
#define IDM_NEW 1059
#define IDM_OPEN 1060
#define IDM_SAVE 1061
#define IDM_SAVEAS 1062
#define IDM_EDITFAMILY 1065
#define IDM_ADDPERSON 1066
#define IDM_EDITPERSON 1067
#define IDM_DELETEPERSON 1068
#define IDM_RESTOREPERSON 1069
#define IDM_PRINTCHART 1072
#define IDM_PRINTPERSON 1073
#define IDM_PRINTFAMILY 1074
#define IDM_FIND 1075
#define IDM_CONFIG 1076
#define IDM_PEDIGREE 1077
#define IDM_HELPCONTENTS 1078
#define IDM_ABOUT 1079
#define IDM_REARRANGE 1082
#define IDM_SHOWGRID 1085
#define IDM_INDEXID 1087
#define IDM_INDEXNAME 1088
#define IDM_INDEXBIRTH 1089
#define IDM_INDEXDEATH 1090
#define IDM_TIMELINE1 1093
#define IDM_PRINTAHNEN 1094
#define IDM_PRINTCALENDAR 1095
#define IDM_PRINTRANGE 1096
#define IDM_FONTNAME 1098
#define IDM_FONTDATE 1099
#define IDM_FONTDETAIL 1100
#define IDM_SHOWPAGES 1101
#define IDM_SNAPTOGRID 1102
#define IDM_PAGESETUP 1103
#define IDM_MERGE 1104
#define IDM_FONTREPORT 1105
#define IDM_TIMELINE2 1106
#define IDM_DESCENDANTS 1108
#define IDM_PRINTGROUP 1109
#define IDM_GETTINGSTARTED 1110

/* Relationships: the Tools menu item and the kinship report */
#define IDM_RELATIONSHIP 1200
#define IDM_PRINTKINSHIP 1201

/* Relationship dialog ("RelationDlg") */
#define IDD_RELATION 130
#define IDC_REL_FIRST 1300
#define IDC_REL_SECOND 1301
#define IDC_REL_LIST 1302
#define IDC_REL_PATH 1303
#define IDC_REL_SWAP 1304
#define IDC_REL_GOTO 1305
#define IDC_REL_PRINT 1306
#define IDC_REL_HELP 1307

/* Toolbar buttons */
#define ID_BTN_NEW 9004
#define ID_BTN_OPN 9005
#define ID_BTN_SAV 9006
#define ID_BTN_AMD 9007
#define ID_BTN_IND 9008
#define ID_BTN_LST 9009
#define ID_BTN_MAR 9010
#define ID_BTN_PAR 9011
#define ID_BTN_HLP 9012
#define ID_BTN_HID 9014
#define ID_BTN_INH 9015
#define ID_BTN_INV 9016
#define ID_BTN_DEH 9017
#define ID_BTN_DEV 9018
#define ID_BTN_SEP 9019
#define ID_BTN_PRT 9020

/* Family dialog */
#define IDC_FAMFRAME 1044
#define IDC_FAMPICTURE 1045
#define IDC_FAMNOTES 1046
#define IDC_FAMTEXT1 1047
#define IDC_FAMNAME 1048
#define IDC_FAMTEXT2 1178

/* Person dialog ("PersonDlg") */
#define IDC_IND_NUMBER 1035
#define IDC_IND_MOTHER 1051
#define IDC_IND_FATHER 1054
#define IDC_IND_SURNAME 1048
#define IDC_IND_FORENAME 1050
#define IDC_IND_MIDDLE 1053
#define IDC_IND_MALE 1033
#define IDC_IND_FEMALE 1034
#define IDC_IND_OCCUPATION 1055
#define IDC_IND_BIRTH 1129
#define IDC_IND_BAPTISM 1130
#define IDC_IND_BIRTHDATE 105
#define IDC_IND_BIRTHPLACE 106
#define IDC_IND_BIRTHSOURCE 1137
#define IDC_IND_MARRIAGE 1131
#define IDC_IND_DIVORCE 1134
#define IDC_IND_SPOUSE 1058
#define IDC_IND_MARDATE 112
#define IDC_IND_MARPLACE 104
#define IDC_IND_MARSOURCE 1092
#define IDC_IND_WIFEDATE 1000
#define IDC_IND_WIFEPLACE 114
#define IDC_IND_WIFESOURCE 126
#define IDC_IND_PREVWIFE 1003
#define IDC_IND_NEXTWIFE 1004
#define IDC_IND_DEATH 1132
#define IDC_IND_BURIAL 1133
#define IDC_IND_DEATHDATE 116
#define IDC_IND_DEATHPLACE 117
#define IDC_IND_DEATHSOURCE 1093
#define IDC_IND_AGE 1136
#define IDC_IND_CREMATED 1147
#define IDC_IND_PICTURE 1057
#define IDC_IND_SHOWPICTURE 1002
#define IDC_IND_FRAME 1056
#define IDC_IND_USER1LABEL 1001
#define IDC_IND_USER1 1006
#define IDC_IND_USER2LABEL 1005
#define IDC_IND_USER2 1007
#define IDC_IND_NOTES 1052

/* Marriage linking ("MarriageDlg") */
#define IDC_MAR_MEN 1023
#define IDC_MAR_WOMEN 1024
#define IDC_MAR_MARDATE 1029
#define IDC_MAR_MARPLACE 1030
#define IDC_MAR_MARSOURCE 1164
#define IDC_MAR_DIVDATE 1031
#define IDC_MAR_DIVPLACE 1032
#define IDC_MAR_DIVSOURCE 1092
#define IDC_MAR_WIFEBESIDE 1027

/* Parent and child linking ("ParentDlg") */
#define IDC_PAR_CHILD 1013
#define IDC_PAR_MOTHER 1014
#define IDC_PAR_FATHER 1015
#define IDC_PAR_NOSTROKE 1117
#define IDC_PAR_SOLIDLINE 1118
#define IDC_PAR_MOVECHILD 1020
#define IDC_PAR_MOVEPARENTS 1021

/* Unlinking ("UnlinkDlg") */
#define IDC_UNL_FIRST 1031
#define IDC_UNL_SECOND 1032

/* Person list ("ListDlg") */
#define IDC_LST_LIST 1049

/* Configuration ("ConfigDlg") */
#define IDC_CFG_BOXDATESOCCUPATIONUSER2 1145
#define IDC_CFG_BOXDATES 1160
#define IDC_CFG_BOXDATESUSER2OCCUPATION 1161
#define IDC_CFG_BOXDATESUSER2 1162
#define IDC_CFG_BOXDATESOCCUPATION 1163
#define IDC_CFG_MIDDLENONE 1165
#define IDC_CFG_MIDDLEINITIAL 1166
#define IDC_CFG_MIDDLEFULL 1167
#define IDC_CFG_SHOWID 1179
#define IDC_CFG_SURNAMEFIRST 1039
#define IDC_CFG_USER1ON 1168
#define IDC_CFG_USER1LABEL 1006
#define IDC_CFG_USER1TEXT 1170
#define IDC_CFG_USER2ON 1169
#define IDC_CFG_USER2LABEL 1007
#define IDC_CFG_USER2TEXT 1171
#define IDC_CFG_MINPROGMAN 1037
#define IDC_CFG_SAVEWINPOS 1036
#define IDC_CFG_ADDTOLIST 1098
#define IDC_CFG_GETTINGSTARTED 1181
#define IDC_CFG_GRIDROWS 1093
#define IDC_CFG_GRIDROWSSPIN 1096
#define IDC_CFG_GRIDCOLS 1092
#define IDC_CFG_GRIDCOLSSPIN 1095
#define IDC_CFG_BEND 1176
#define IDC_CFG_BENDSPIN 1172

/* About box ("AboutDlg") */
#define IDC_ABT_VERSION 1042

/* Abort dialog ("AbortDlg") */
#define IDC_PRT_ABORTTEXT 1081

/* Print range ("FromDlg") */
#define IDC_FROM_FIRST 1126
#define IDC_FROM_LAST 1127

/* Page set-up ("PAGESETUPDLG") */
#define IDC_PGS_LANDSCAPE 1150
#define IDC_PGS_PORTRAIT 1151
#define IDC_PGS_ORGANISER 1114
#define IDC_PGS_A5 1115
#define IDC_PGS_WHOLE 1116
#define IDC_PGS_TOPSPIN 1093
#define IDC_PGS_TOP 1177
#define IDC_PGS_BOTTOMSPIN 1094
#define IDC_PGS_BOTTOM 1095
#define IDC_PGS_LEFTSPIN 1111
#define IDC_PGS_LEFT 1097
#define IDC_PGS_RIGHTSPIN 1092
#define IDC_PGS_RIGHT 1098
#define IDC_PGS_PICTURES 1112
#define IDC_PGS_CONTINUOUS 1158
#define IDC_PGS_FILENAME 1039
#define IDC_PGS_DATE 1042
#define IDC_PGS_TIME 1043
#define IDC_PGS_CAPTION 1175

/* Privacy of the living (1450-1469). */
#define IDC_CFG_LIVING 1450
#define IDC_CFG_LIVINGTEXT 1451
#define IDC_IND_LIVING 1452
/* Tools: Check Family ("CheckDlg") and its options ("CheckOptionsDlg") */
#define IDM_CHECKFAMILY 1210
#define IDH_CHECKFAMILY 41110
#define IDH_CHECKOPTIONS 41111
#define IDC_CHK_LIST 1350
#define IDC_CHK_BYPERSON 1351
#define IDC_CHK_BYRULE 1352
#define IDC_CHK_EDIT 1353
#define IDC_CHK_IGNORE 1354
#define IDC_CHK_OPTIONS 1355
#define IDC_CHK_PRINT 1356
#define IDC_CHK_SUMMARY 1357
#define IDC_CHK_DETAIL 1358
#define IDC_CHKOPT_RULES 1359
/* The options' edit fields, one per threshold in the check's table order,
   and their labels at IDC_CHKOPT_LABEL + the same index. */
#define IDC_CHKOPT_FIRST 1360
#define IDC_CHKOPT_LABEL 1380

/* Tools: Find Duplicates ("DuplicatesDlg") and Merge Persons ("MergePersonsDlg") */
#define IDM_FINDDUPLICATES 1220
#define IDH_FINDDUPLICATES 41120
#define IDH_MERGEPERSONS 41121
#define IDC_DUP_SUMMARY 1400
#define IDC_DUP_LIST 1401
#define IDC_DUP_COMPARE 1402
#define IDC_DUP_NOTSAME 1403
#define IDC_DUP_HELP 1404
#define IDC_MRG_KEEP 1410
#define IDC_MRG_OTHER 1411
#define IDC_MRG_FIELDS 1412
#define IDC_MRG_USEKEEP 1413
#define IDC_MRG_USEOTHER 1414
#define IDC_MRG_NOTES 1415
#define IDC_MRG_NOTSAME 1416
#define IDC_MRG_HELP 1417

#endif
