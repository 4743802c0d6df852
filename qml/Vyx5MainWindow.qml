import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/js/GlobalVars.js" as Config

// The one window of the program: a splash first, then the root GUI. The
// pause lets the scene graph show the splash before the deferred start-up
// blocks the GUI thread.
Window {
    id: mainWindow
    width: Config.mainWindowWidth
    height: Config.mainWindowHeight
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    title: qsTr("VYX V")
    flags: Qt.Window | Qt.WindowCloseButtonHint
    visibility: Window.AutomaticVisibility
    visible: true
    color: Config.mainWindowColor

    Item {
        id: splash
        anchors.fill: parent
        visible: !gui.visible

        Image {
            source: "/gfx/img/QXD_Logo_200x66.png"
            anchors.right: parent.right
            anchors.rightMargin: 35
            y: Config.informationBarHeight + Config.locationBarHeight / 2
        }
        Image {
            source: "/gfx/img/QXD_StartScreen_VYX-V_V51.png"
            anchors.right: parent.right
            anchors.rightMargin: 290
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Config.navigationBarHeight + 73
        }
        // Touches during the splash go nowhere.
        MouseArea {
            anchors.fill: parent
        }

        Component.onCompleted: splashPause.start()
    }

    Timer {
        id: splashPause
        interval: Config.splashPause
        onTriggered: {
            console.log("calling defered init!")
            Vyx5App.deferredInit()
            gui.source = "/qml/Vyx5GUI.qml"
            gui.visible = true
            Vyx5App.initDone()
        }
    }

    Loader {
        id: gui
        anchors.fill: parent
        visible: false
        focus: true
    }
}
