import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// The beams of the selected vehicle (beamModel) as large entries with their
// icon; a tap chooses one.
ListView {
    id: beamList
    signal beamSelected(int beamType)

    clip: true
    spacing: 6
    model: beamModel
    boundsBehavior: Flickable.StopAtBounds
    delegate: Rectangle {
        objectName: "beam" + beamType
        width: beamList.width
        height: 72
        radius: 4
        color: touch.pressed ? Config.LightGreen5 : Config.LightGreen3

        Image {
            id: icon
            objectName: "beamIcon"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 56
            height: 56
            // Icons 1 to 4; any other number shows the first.
            source: "qrc:/gfx/icons/Beam_" + (beamIcon >= 1 && beamIcon <= 4 ? beamIcon : 1) + ".png"
        }
        Text {
            anchors.left: icon.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: beamName
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            color: Config.Gray6
        }
        MouseArea {
            id: touch
            anchors.fill: parent
            onClicked: beamList.beamSelected(beamType)
        }
    }
}
