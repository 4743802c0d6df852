import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../Buttons"

// Bottom bar: each view assigns the actions it offers after init(). A button
// shows while its action is set and its visibility flag is true.
Rectangle {
    id: navigationBar
    height: Config.navigationBarHeight
    color: Config.navigationBarColor

    property var upAction: null
    property var downAction: null
    property var infoAction: null
    property var continueAction: null
    property var acceptAction: null
    property var debugQuitAction: null
    property var cancelAction: null
    property var quitAction: null

    property bool upVisible: true
    property bool downVisible: true
    property bool infoVisible: true
    property bool continueVisible: true
    property bool acceptVisible: true
    property bool debugQuitVisible: true
    property bool cancelVisible: true
    property bool quitVisible: true

    // Clears every action and allows every button again.
    function init() {
        upAction = downAction = infoAction = null
        continueAction = acceptAction = debugQuitAction = cancelAction = quitAction = null
        upVisible = downVisible = infoVisible = true
        continueVisible = acceptVisible = debugQuitVisible = cancelVisible = quitVisible = true
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

        Vyx5NavigationButton {
            objectName: "navUp"
            icon: "/gfx/icons/nav_up.png"
            visible: navigationBar.upAction !== null && navigationBar.upVisible
            onClicked: navigationBar.upAction()
        }
        Vyx5NavigationButton {
            objectName: "navDown"
            icon: "/gfx/icons/nav_down.png"
            visible: navigationBar.downAction !== null && navigationBar.downVisible
            onClicked: navigationBar.downAction()
        }
        Vyx5NavigationButton {
            objectName: "navInfo"
            icon: "/gfx/icons/nav_info.png"
            visible: navigationBar.infoAction !== null && navigationBar.infoVisible
            onClicked: navigationBar.infoAction()
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        layoutDirection: Qt.RightToLeft

        Vyx5NavigationButton {
            objectName: "navContinue"
            icon: "/gfx/icons/nav_continue.png"
            visible: navigationBar.continueAction !== null && navigationBar.continueVisible
            onClicked: navigationBar.continueAction()
        }
        Vyx5NavigationButton {
            objectName: "navAccept"
            icon: "/gfx/icons/nav_accept.png"
            visible: navigationBar.acceptAction !== null && navigationBar.acceptVisible
            onClicked: navigationBar.acceptAction()
        }
        Vyx5NavigationButton {
            objectName: "navDebugQuit"
            icon: "/gfx/icons/nav_debug_quit.png"
            visible: navigationBar.debugQuitAction !== null && navigationBar.debugQuitVisible
            onClicked: navigationBar.debugQuitAction()
        }
        Vyx5NavigationButton {
            objectName: "navCancel"
            icon: "/gfx/icons/nav_cancel.png"
            visible: navigationBar.cancelAction !== null && navigationBar.cancelVisible
            onClicked: navigationBar.cancelAction()
        }
        Vyx5NavigationButton {
            objectName: "navQuit"
            icon: "/gfx/icons/nav_quit.png"
            visible: navigationBar.quitAction !== null && navigationBar.quitVisible
            onClicked: navigationBar.quitAction()
        }
    }
}
