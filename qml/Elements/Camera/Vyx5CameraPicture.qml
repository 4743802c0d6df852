import QtQuick 2.15
import com.pellio_gmbh.vyx5.items 1.0
import "qrc:/js/GlobalVars.js" as Config

// The live camera picture at the sensor's size, drawn 1:1; a view that needs
// it smaller or larger sets `scale`.
ImageStreamItem {
    objectName: "cameraPicture"
    width: Config.cameraPictureWidth
    height: Config.cameraPictureHeight
    source: VideoStream
}
