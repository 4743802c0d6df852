import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// The common dialog of every view: a modal panel over the whole window with a
// title, an icon character, a text or a content component of its own, and
// accept and cancel buttons. Closing through a button emits accepted() or
// rejected(); close() from outside emits neither.
Popup {
    id: dialog
    property string title: ""
    property string text: ""
    // Plain, as messages may carry names, addresses or SSIDs; only our own
    // fixed texts use markup (Text.StyledText).
    property int textFormat: Text.PlainText
    // One character shown large beside the title ("!" warns, "i" informs).
    property string dialogIconChar: ""
    property bool acceptButton: true
    // False greys the accept button out (nothing chosen yet).
    property bool acceptEnabled: true
    // False refuses an accept that is offered (an entry out of range): the
    // dialog stays and its fields, seeing refusedOnce, say why.
    property bool acceptable: true
    property bool refusedOnce: false
    property bool cancelButton: false
    property string acceptButtonText: qsTr("OK")
    property string cancelButtonText: qsTr("Abbrechen")
    // Replaces the text when set.
    property Component contentComponent: null
    signal accepted()
    signal rejected()

    // Accepts as the accept button does, when it is offered and enabled
    // (Return in a dialog's only field).
    function confirm() {
        if (!acceptButton || !acceptEnabled)
            return
        if (!acceptable) {
            refusedOnce = true
            return
        }
        close()
        accepted()
    }

    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    // Centred; while the on-screen keyboard is up, above it and its bar, so
    // that the field and the buttons stay in sight. A dialog too tall for
    // that keeps its title on the screen and covers the bar (dimmed behind
    // the dialog anyway) instead.
    y: {
        if (!parent)
            return 0
        var centred = (parent.height - height) / 2
        if (!Qt.inputMethod.visible)
            return centred
        var free = Qt.inputMethod.keyboardRectangle.y - Config.locationBarHeight - 4
        return Math.max(0, Math.min(centred, free - height))
    }
    width: 560
    height: 280
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0

    Overlay.modal: Rectangle {
        color: "#80000000"
    }

    background: Rectangle {
        color: Config.Gray1
        border.color: Config.Blue5
        border.width: 2
        radius: 4
    }

    contentItem: Item {
        Rectangle {
            id: titleBar
            width: parent.width
            height: Config.locationBarHeight
            color: Config.Blue5
            radius: 4

            Text {
                id: iconChar
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.dialogIconChar
                visible: text !== ""
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge + 6
                font.bold: true
                color: Config.Gray1
            }
            Text {
                objectName: "dialogTitle"
                anchors.left: iconChar.visible ? iconChar.right : parent.left
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                font.bold: true
                color: Config.Gray1
            }
        }

        Item {
            id: body
            anchors.top: titleBar.bottom
            anchors.bottom: buttons.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 14

            Text {
                objectName: "dialogText"
                anchors.fill: parent
                visible: dialog.contentComponent === null
                text: dialog.text
                textFormat: dialog.textFormat
                wrapMode: Text.WordWrap
                verticalAlignment: Text.AlignVCenter
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                color: Config.Gray6
            }
            Loader {
                anchors.fill: parent
                sourceComponent: dialog.contentComponent
            }
        }

        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            Button {
                objectName: "dialogAcceptButton"
                visible: dialog.acceptButton
                enabled: dialog.acceptEnabled
                text: dialog.acceptButtonText
                width: 160
                height: Config.actionButtonHeight
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                onClicked: dialog.confirm()
            }
            Button {
                objectName: "dialogCancelButton"
                visible: dialog.cancelButton
                text: dialog.cancelButtonText
                width: 160
                height: Config.actionButtonHeight
                font.family: Config.fontFamily
                font.pointSize: Config.textSizeLarge
                onClicked: {
                    dialog.close()
                    dialog.rejected()
                }
            }
        }
    }
}
