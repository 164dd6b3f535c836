#pragma once
// Control ids of the wizard window. The integration tests find the controls
// by these ids, so they are part of the window's outside contract. No control
// takes IDOK or IDCANCEL: Enter reaches Next as the default button, and
// Escape does nothing.

namespace win32::ids {

enum : int {
  kTitle = 100,  // lblTitle
  kHelp = 101,   // btnHelp
  kBack = 102,   // btnBack
  kNext = 103,   // btnNext
  kClose = 104,  // btnClose

  kPage0 = 200,  // pnl0 .. pnl3 are kPage0 + page
  kPage1,
  kPage2,
  kPage3,

  kLabel1 = 210,  // page 0
  kLabel2,
  kCwvName,  // txtCwvName
  kBrowse,   // btn1

  kLabel3 = 220,  // page 1
  kRad1,
  kRad2,
  kDouji,     // chkDouji
  kEndClose,  // chkEndClose
  kHotClose,  // chkHotClose
  kLabel5,
  kLabel4,

  kLabel6 = 230,  // page 2
  kLabel7,
  kExeName,  // txtExeName
  kProgress,  // g1

  kImage2 = 240,  // page 3
  kExePath,     // lblExeName
  kLabel8,
  kOpenFolder,  // btnOpenFolder
  kRestart,     // Label9, the link "最初に戻る"
};

}  // namespace win32::ids
