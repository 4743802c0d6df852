import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/js/GlobalVars.js" as Config

// A labelled choice from a list model, showing the entry picked (or set
// with `shownRow`) and nothing before. Entry i is named "<objectName><i>".
Column {
    id: picker

    property string label: ""
    property alias model: box.model
    property alias textRole: box.textRole
    // The row shown; -1 shows nothing.
    property int shownRow: -1
    property int boxWidth: 240
    signal picked(int row)

    spacing: 2

    Text {
        text: picker.label
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeNormal
        color: Config.Gray6
    }
    ComboBox {
        id: box
        objectName: picker.objectName + "Box"
        width: picker.boxWidth
        height: 47
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        displayText: picker.shownRow >= 0 && picker.shownRow < count ? textAt(picker.shownRow) : ""
        delegate: ItemDelegate {
            id: entry
            objectName: picker.objectName + index
            width: box.width
            height: 47
            text: model[box.textRole]
            font: box.font
            highlighted: box.highlightedIndex === index
            // The entry as it stands in the database, never as markup.
            contentItem: Text {
                text: entry.text
                textFormat: Text.PlainText
                font: entry.font
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                color: Config.Gray6
            }
        }
        onActivated: {
            picker.shownRow = index
            picker.picked(index)
        }
    }
}
