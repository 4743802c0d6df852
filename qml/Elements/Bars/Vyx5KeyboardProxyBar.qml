import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/js/GlobalVars.js" as Config

// Shows the field being edited just above the on-screen keyboard, which may
// cover the field itself.
Rectangle {
    id: proxyBar
    // The item that has the keyboard focus (a text field while typing).
    property Item editedItem: Window.activeFocusItem

    height: Config.locationBarHeight
    color: Config.locationBarColor

    Text {
        id: description
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 200
        elide: Text.ElideRight
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeNormal
        color: Config.keyboardProxyDescriptionColor
        text: proxyBar.editedItem && proxyBar.editedItem.placeholderText !== undefined
              ? proxyBar.editedItem.placeholderText : ""
    }

    Rectangle {
        anchors.left: description.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height - 10
        color: Config.keyboardProxyTextColor

        Text {
            anchors.fill: parent
            anchors.leftMargin: 8
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideLeft
            textFormat: Text.PlainText
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeLarge
            color: Config.Gray6
            text: !proxyBar.editedItem ? ""
                  : proxyBar.editedItem.displayText !== undefined ? proxyBar.editedItem.displayText
                  : proxyBar.editedItem.text !== undefined ? proxyBar.editedItem.text : ""
        }
    }
}
