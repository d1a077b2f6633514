// Fixed control ids of the wizard form Mfrm. Every control window carries
// its id (GetDlgCtrlID), so tools and tests can find it; the ids never
// change between versions.
#pragma once

#include "shared/platform/Forms.h"

namespace client::mfrm {

using platform::ControlId;

// Page 1, welcome.
inline constexpr ControlId GUI1WelcomeLabel = 101;
inline constexpr ControlId GUI1IntroLabel = 102;
inline constexpr ControlId GUI1NextLabel = 103;
// Page 2, licence agreement.
inline constexpr ControlId GUI2LicenseLabel = 201;
inline constexpr ControlId GUI2LicenseText = 202;
inline constexpr ControlId GUI2LicenseCheck = 203;
// Page 3, target directory.
inline constexpr ControlId GUI3Label = 301;
inline constexpr ControlId GUI3UserDirFrame = 302;
inline constexpr ControlId GUI3UserDirText = 303;
inline constexpr ControlId GUI3UserDirBrowseCommand = 304;
// Page 4, install.
inline constexpr ControlId GUI4Label = 401;
inline constexpr ControlId GUI4InstallCommand = 402;
inline constexpr ControlId GUI4ProgressLabel = 403;
inline constexpr ControlId GUI4ProgressBarPicture = 404;
inline constexpr ControlId GUI4SpaceRequiredLabel = 405;
inline constexpr ControlId GUI4SpaceAvailableLabel = 406;
// Page 5, shortcuts.
inline constexpr ControlId GUI5Label = 501;
inline constexpr ControlId GUI5StartMenuFolderEnabledCheck = 502;
inline constexpr ControlId GUI5StartMenuFolderNameText = 503;
inline constexpr ControlId GUI5CreateDesktopShortCutCheck = 504;
// Page 6, finish.
inline constexpr ControlId GUI6Label = 601;
inline constexpr ControlId GUI6LaunchCheck = 602;
// On every page.
inline constexpr ControlId SetupPicture = 901;  // click: a WM_LBUTTONUP on it
inline constexpr ControlId GUIAbortCommand = 902;
inline constexpr ControlId GUIBackCommand = 903;
inline constexpr ControlId GUINextCommand = 904;
inline constexpr ControlId GUILine1 = 905;  // drawn by the form, no window
inline constexpr ControlId GUILine2 = 906;  // drawn by the form, no window
// Hidden drawing surfaces of the welcome animation.
inline constexpr ControlId SetupCreationPicture = 907;
inline constexpr ControlId SetupComputerPicture = 908;
inline constexpr ControlId SetUpComputerMaskPicture = 909;

} // namespace client::mfrm
