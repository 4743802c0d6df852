import QtQuick 2.15
import com.pellio_gmbh.vyx5.session 1.0
import com.pellio_gmbh.vyx5.update 1.0
import "qrc:/js/GlobalVars.js" as Config
import "../Dialogs"

// Top bar: device state at a glance; date and time on the right.
Rectangle {
    id: informationBar
    height: Config.informationBarHeight
    color: Config.informationBarColor

    // The session's vehicle, the order's in a workshop-network session, and
    // its licence plate: a long name is cut, the plate stays whole.
    Item {
        id: vehicle
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.right: user.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        height: vehicleName.implicitHeight

        readonly property bool order: Session.sessionType === SessionType.AsanetworkSession

        Text {
            id: vehicleName
            objectName: "vehicleText"
            width: Math.min(implicitWidth, vehicle.width - plate.width)
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            color: Config.Gray6
            text: qsTr("%1 %2").arg(vehicle.order ? Session.asaManufacturer : Session.carMaker)
                               .arg(vehicle.order ? Session.asaModel : Session.carModel).trim()
        }
        Text {
            id: plate
            objectName: "licensePlateText"
            anchors.left: vehicleName.right
            width: Math.min(implicitWidth, vehicle.width)
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            color: Config.Gray6
            text: Session.licensePlate === "" ? "" : (vehicleName.text === "" ? "(" : " (") + Session.licensePlate + ")"
        }
    }

    // The logged-in user; a tap changes the user while no update runs and
    // the start-up checks are done.
    Text {
        id: user
        objectName: "currentUserText"
        anchors.right: wlanSymbol.left
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        text: userModel.CurrentUserName
        textFormat: Text.PlainText
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeNormal
        color: Config.Gray6

        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (SystemControl.updateState === UpdateStateCode.US_Undefined && Settings.settingsCheckedAtStartup)
                    userSelection.createObject(informationBar).open()
            }
        }
    }

    Component {
        id: userSelection
        Vyx5UserLoginDialog {
            cancelButton: true
            onLoggedIn: destroy()
            onRejected: destroy()
        }
    }

    // The WLAN while a connection is up: a dot and three arcs.
    Canvas {
        id: wlanSymbol
        objectName: "wlanSymbol"
        anchors.right: battery.left
        anchors.rightMargin: visible ? 16 : 0
        anchors.verticalCenter: parent.verticalCenter
        visible: NetworkControl.IsWifiConnected
        width: visible ? 26 : 0
        height: 22
        onVisibleChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = Config.Gray6
            ctx.fillStyle = Config.Gray6
            ctx.lineWidth = 2.5
            var x = width / 2, y = height - 3
            for (var r = 7; r <= 19; r += 6) {
                ctx.beginPath()
                ctx.arc(x, y, r, -Math.PI * 3 / 4, -Math.PI / 4, false)
                ctx.stroke()
            }
            ctx.beginPath()
            ctx.arc(x, y, 2.5, 0, 2 * Math.PI, false)
            ctx.fill()
        }
    }

    // The battery: its icon, then the charging mark or the level (none while
    // the battery service knows no level).
    Row {
        id: battery
        anchors.right: clock.left
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Image {
            objectName: "batteryIcon"
            anchors.verticalCenter: parent.verticalCenter
            source: BatteryService.iconSource
        }
        Image {
            objectName: "chargingMark"
            anchors.verticalCenter: parent.verticalCenter
            visible: BatteryService.chargePinStat !== 0
            source: "/gfx/icons/Akku_laden.png"
        }
        Text {
            objectName: "batteryLevelText"
            anchors.verticalCenter: parent.verticalCenter
            visible: BatteryService.chargePinStat === 0
            text: BatteryService.batLevel === 255 ? ""
                  : BatteryService.batLevel < 100 ? BatteryService.batLevel + "%" : String(BatteryService.batLevel)
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            color: Config.Gray6
        }
    }

    Text {
        id: clock
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeNormal
        color: Config.Gray6

        function refresh() {
            text = Qt.formatDateTime(new Date(), Settings.dateFormat + " " + Settings.timeFormat)
        }
        Component.onCompleted: refresh()
    }

    Timer {
        interval: Config.clockInterval
        running: true
        repeat: true
        onTriggered: clock.refresh()
    }
}
