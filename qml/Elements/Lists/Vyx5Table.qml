import QtQuick 2.15
import "qrc:/js/GlobalVars.js" as Config

// A touch table: a title row, then one row per model entry. `columns` lists
// { "title", "role", "share" } (share: part of the width) or a "text"
// function(row) instead of a role; "fit": true shrinks a cell's text to its
// width (down to a smaller size) rather than cutting it. A tap selects a row (or toggles it with
// `multiSelection`); moveUp/moveDown move the current row for the navigation
// bar's arrows. No row is current (drawn light green) until the user taps
// or moves to one: a row that reads as chosen while none is would mislead.
Item {
    id: table

    property var model: null
    property var columns: []
    property bool multiSelection: false
    property string emptyText: ""
    // Selected row numbers, in the order chosen.
    property var selectedRows: []
    readonly property int rowHeight: 47
    readonly property alias currentIndex: list.currentIndex
    readonly property alias count: list.count

    signal rowTapped(int row)

    function clearSelection() {
        selectedRows = []
        list.currentIndex = -1
    }
    function isSelected(row) { return selectedRows.indexOf(row) >= 0 }
    function select(row) {
        var rows = multiSelection ? selectedRows.slice() : []
        var at = rows.indexOf(row)
        if (at >= 0)
            rows.splice(at, 1)
        else
            rows.push(row)
        selectedRows = rows
        // A row unchosen by its tap is no longer current either.
        list.currentIndex = at >= 0 ? -1 : row
    }
    function moveUp() { if (list.currentIndex > 0) list.currentIndex -= 1 }
    function moveDown() { if (list.currentIndex < list.count - 1) list.currentIndex += 1 }

    function cellText(column, row) {
        if (column.text)
            return column.text(row)
        var value = table.model.data(row, column.role)
        return value === undefined || value === null ? "" : String(value)
    }

    Rectangle {
        id: titleRow
        width: parent.width
        height: table.rowHeight
        color: Config.Blue5

        readonly property int titlePadding: 10
        // One size for every title: the normal one, or the size at which the
        // longest word of every title fits its column; titles wrap to a
        // second line at spaces and hyphens. Whole and half points only, with
        // room to spare: glyphs are laid out at whole pixel sizes.
        readonly property real titlePointSize: {
            var size = Config.textSizeNormal
            for (var i = 0; i < table.columns.length; ++i) {
                var room = width * table.columns[i].share - titlePadding - 3
                var words = table.columns[i].title.replace(/-/g, "- ").split(/\s+/)
                for (var j = 0; j < words.length; ++j) {
                    var wordWidth = titleMetrics.advanceWidth(words[j])
                    if (wordWidth > room)
                        size = Math.min(size, Config.textSizeNormal * room / wordWidth)
                }
            }
            return Math.max(Math.floor(size * 2) / 2, Config.textSizeSmall - 1)
        }
        FontMetrics {
            id: titleMetrics
            font.family: Config.fontFamily
            font.pointSize: Config.textSizeNormal
            font.bold: true
        }

        Row {
            anchors.fill: parent
            Repeater {
                model: table.columns
                Text {
                    objectName: "tableTitle" + index
                    width: titleRow.width * modelData.share
                    height: titleRow.height
                    leftPadding: 8
                    rightPadding: titleRow.titlePadding - leftPadding
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    lineHeight: 0.9
                    elide: Text.ElideRight
                    text: modelData.title
                    font.family: Config.fontFamily
                    font.pointSize: titleRow.titlePointSize
                    font.bold: true
                    color: "white"
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "tableRows"
        anchors.top: titleRow.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: table.model
        currentIndex: -1
        // A model set anew makes its first row current: taken back.
        onModelChanged: currentIndex = -1
        highlightFollowsCurrentItem: true
        boundsBehavior: Flickable.StopAtBounds
        delegate: Rectangle {
            id: rowItem
            objectName: "tableRow" + index
            property int row: index
            width: list.width
            height: table.rowHeight
            color: table.isSelected(row) ? Config.LightGreen5
                                         : ListView.isCurrentItem ? Config.LightGreen2
                                                                  : (row % 2 ? Config.Gray2 : Config.Gray1)
            Row {
                anchors.fill: parent
                Repeater {
                    model: table.columns
                    Text {
                        objectName: "tableCell" + index
                        width: rowItem.width * modelData.share
                        height: rowItem.height
                        leftPadding: 8
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        // Orders, customers and SSIDs are shown as they came.
                        textFormat: Text.PlainText
                        // Re-read when the model runs again. The column comes
                        // from columns: a repeater's entry has lost its functions.
                        text: table.model && table.model.rowCount >= 0
                              ? table.cellText(table.columns[index], rowItem.row) : ""
                        font.family: Config.fontFamily
                        font.pointSize: Config.textSizeNormal
                        fontSizeMode: modelData.fit ? Text.HorizontalFit : Text.FixedSize
                        minimumPointSize: Config.textSizeNormal - 3
                        color: Config.Gray6
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    table.select(rowItem.row)
                    table.rowTapped(rowItem.row)
                }
            }
        }
    }

    Text {
        objectName: "tableEmpty"
        anchors.centerIn: list
        visible: list.count === 0
        text: table.emptyText
        font.family: Config.fontFamily
        font.pointSize: Config.textSizeLarge
        color: Config.Gray6
    }
}
