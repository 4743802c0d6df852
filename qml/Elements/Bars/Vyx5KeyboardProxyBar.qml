import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/js/GlobalVars.js" as Config
import "../Buttons"

// Shows the field being edited just above the on-screen keyboard, which may
// cover the field itself and covers the navigation bar: its name, its text,
// and the page's continue or accept, which ends the typing and goes on.
Rectangle {
    id: proxyBar
    // The item that has the keyboard focus (a text field while typing).
    property Item editedItem: Window.activeFocusItem
    // The navigation bar whose continue or accept the bar offers.
    property Item navigation: null
    // The action offered: continue before accept, as the bar shows them.
    readonly property var goOnAction: {
        if (!navigation)
            return null
        if (navigation.continueAction !== null && navigation.continueVisible)
            return navigation.continueAction
        if (navigation.acceptAction !== null && navigation.acceptVisible)
            return navigation.acceptAction
        return null
    }
    readonly property bool goOnIsContinue: navigation !== null && goOnAction === navigation.continueAction

    height: Config.locationBarHeight
    color: Config.locationBarColor

    Text {
        id: description
        objectName: "keyboardFieldName"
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
        anchors.right: goOn.visible ? goOn.left : parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height - 10
        color: Config.keyboardProxyTextColor

        Text {
            objectName: "keyboardFieldText"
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

    Vyx5NavigationButton {
        id: goOn
        objectName: "keyboardGoOn"
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height - 6
        visible: proxyBar.goOnAction !== null
        icon: proxyBar.goOnIsContinue ? "/gfx/icons/nav_continue.png" : "/gfx/icons/nav_accept.png"
        onClicked: {
            var action = proxyBar.goOnAction
            Qt.inputMethod.hide()
            action()
        }
    }
}
