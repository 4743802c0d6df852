import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "qrc:/js/GlobalVars.js" as Config

// The text entry of every form and dialog. Its `placeholderText` names it in
// the keyboard bar. Every tap opens the on-screen keyboard, also the one that
// first gives it the focus; with `selectDefault` that first tap selects the
// prefilled text, so typing replaces it. A password (`echoMode`
// TextInput.Password) gets a show switch when `revealable` is set.
TextField {
    id: input

    property bool selectDefault: false
    property bool revealable: false
    property bool revealed: false
    // Tapped since the field last took the focus.
    property bool tapped: false
    // Tapped while the window was not active (see takeTap).
    property bool keyboardOnActivation: false

    height: Config.textInputHeight
    font.family: Config.fontFamily
    font.pointSize: Config.textSizeLarge
    rightPadding: revealable ? revealSwitch.width + 6 : padding
    // A password shown stays shown only while it is typed: the next user of
    // a dialog kept alive finds it masked again.
    onActiveFocusChanged: {
        if (activeFocus)
            return
        tapped = false
        if (revealed) {
            revealed = false
            echoMode = TextInput.Password
        }
    }

    // After the field has handled the tap (focus, cursor): the keyboard is
    // asked for again, as a field asks on a tap when it has the focus already.
    // The keyboard serves only the focus window's field: a tap that reaches
    // the window before it is active (the first of a run on a desktop) asks
    // for the focus and opens the keyboard once it is there.
    function takeTap() {
        if (!activeFocus || readOnly)
            return
        if (selectDefault && !tapped)
            selectAll()
        tapped = true
        if (Window.active) {
            Qt.inputMethod.show()
        } else {
            keyboardOnActivation = true
            Window.window.requestActivate()
        }
    }
    TapHandler {
        onTapped: Qt.callLater(input.takeTap)
    }
    Connections {
        target: input.Window.window
        enabled: input.keyboardOnActivation
        function onActiveChanged() {
            input.keyboardOnActivation = false
            if (input.Window.active && input.activeFocus)
                Qt.inputMethod.show()
        }
    }

    // The switch between dots and the typed text of a password.
    Button {
        id: revealSwitch
        objectName: input.objectName + "Reveal"
        visible: input.revealable
        anchors.right: parent.right
        anchors.rightMargin: 3
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height - 6
        width: 84
        focusPolicy: Qt.NoFocus
        text: input.revealed ? qsTr("Verbergen") : qsTr("Zeigen")
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeNormal
        onClicked: {
            input.revealed = !input.revealed
            input.echoMode = input.revealed ? TextInput.Normal : TextInput.Password
        }
    }
}
