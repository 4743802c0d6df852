// Layout constants shared by every view (imported as Config).
.pragma library

// Palette
var Gray1 = "#FFFFFF"
var Gray2 = "#F0F0F0"
var Gray3 = "#DCDCDC"
var Gray4 = "#E0E0E0"
var Gray5 = "#B2B2B2"
var Gray6 = "#424242"
var LightGreen1 = "#F7FAEE"
var LightGreen2 = "#EBF4D4"
var LightGreen3 = "#DFEDBB"
var LightGreen4 = "#D7E8AA"
var LightGreen5 = "#C8DF88"
var LightGreen6 = "#B0D255"
var Blue1 = "#F2F5F8"
var Blue2 = "#99ACC9"
var Blue3 = "#738DB5"
var Blue4 = "#6682AF"
var Blue5 = "#335994"
var Blue6 = "#002F79"
var DarkGreen1 = "#99CBB3"
var DarkGreen2 = "#73B796"
var DarkGreen3 = "#339766"
var DarkGreen4 = "#26905C"
var DarkGreen5 = "#007D40"
// Verdicts on measured values: in and out of tolerance
var VerdictPassed = DarkGreen5
var VerdictFailed = "#C62828"
var VerdictFailedBackground = "#FBE3E3"

// Fonts (point sizes)
var fontFamily = "Droid Sans"
var textSizeSmall = 8
var textSizeMedium = 9
var textSizeNormal = 10
var textSizeLarge = 11

// Main window
var mainWindowWidth = 800
var mainWindowHeight = 600
var mainWindowColor = Gray1

// Information bar
var informationBarHeight = 38
var informationBarColor = Gray3

// Location bar
var locationBarHeight = 47
var locationBarColor = DarkGreen3
var locationBarFontSize = textSizeLarge
var locationBarFontColor = "white"

// Navigation bar
var navigationBarHeight = 78
var navigationBarColor = Blue3
var navigationButtonWidth = 75
var navigationButtonHeight = 75

// Content area: what the three bars leave
var contentAreaWidth = 800
var contentAreaMargin = 5
var contentAreaHeight = mainWindowHeight - informationBarHeight - locationBarHeight - navigationBarHeight

// Buttons and inputs
var actionButtonWidth = 280
var actionButtonHeight = 47
var actionButtonColor = LightGreen6
var actionButtonFontSize = textSizeLarge
var actionButtonFontColor = "black"
var homeButtonWidth = 280
var homeButtonHeight = 47
var homeButtonColor = Blue5
var homeButtonFontSize = textSizeLarge
var homeButtonFontColor = "white"
var textInputWidth = 240
var textInputHeight = 47

// On-screen keyboard
var keyboardSlideDuration = 250
var keyboardProxyTextColor = LightGreen1
var keyboardProxyDescriptionColor = "white"

// Camera picture
var cameraPictureWidth = 640
var cameraPictureHeight = 480

// Timings (ms)
var splashPause = 50
var clockInterval = 1000
var shutdownDelay = 1000
