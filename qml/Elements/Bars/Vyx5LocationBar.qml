import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../Buttons"

// Second bar: where the user is (title and icon) and the way home.
Rectangle {
    id: locationBar
    property alias label: title.text
    property alias icon: titleIcon.source
    property bool homeButtonClickable: true
    // Emitted only while the home button is clickable.
    signal homeButtonClicked()

    height: Config.locationBarHeight
    color: Config.locationBarColor

    // Sets title and icon (empty when not given) and makes home clickable.
    function init(newLabel, newIcon) {
        label = newLabel === undefined ? "" : newLabel
        icon = newIcon === undefined ? "" : newIcon
        homeButtonClickable = true
    }
    function disableHomeButton() { homeButtonClickable = false }
    function hide() { visible = false }
    function show() { visible = true }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Image {
            id: titleIcon
            anchors.verticalCenter: parent.verticalCenter
            height: parent.parent.height - 10
            fillMode: Image.PreserveAspectFit
            visible: source != ""
        }
        Text {
            id: title
            anchors.verticalCenter: parent.verticalCenter
            font.family: Config.fontFamily
            font.pointSize: Config.locationBarFontSize
            color: Config.locationBarFontColor
        }
    }

    Vyx5HomeButton {
        objectName: "homeButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Home")
        // A disabled button takes no touch: the signal needs no check of its own.
        enabled: locationBar.homeButtonClickable
        onClicked: locationBar.homeButtonClicked()
    }
}
