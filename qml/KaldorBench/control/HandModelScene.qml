import QtQuick
import QtQuick3D
import KaldorBench

// The hand preview's 3D scene: the camera and the joint angles of `panel`,
// which loads it asynchronously. The page the preview sits in is then built
// and shown without waiting for the 3D module to be set up or the scene to
// be made; the scene follows a few frames later.
View3D {
    objectName: "handView3D"

    required property HandPreviewPanel panel

    renderMode: View3D.Offscreen
    environment: SceneEnvironment {
        clearColor: Theme.bg
        backgroundMode: SceneEnvironment.Color
        antialiasingMode: SceneEnvironment.MSAA
        antialiasingQuality: SceneEnvironment.Medium
    }

    Node {
        objectName: "cameraOrbit"
        position: Qt.vector3d(0, 5, 0)
        eulerRotation.x: panel.cameraRotX
        eulerRotation.y: panel.cameraRotY
        Node {
            position: Qt.vector3d(panel.cameraPanX, panel.cameraPanY, 0)
            PerspectiveCamera {
                objectName: "handCamera"
                z: panel.cameraDistance
                clipNear: 0.1
                clipFar: 500
            }
        }
    }

    DirectionalLight {
        eulerRotation.x: -45
        eulerRotation.y: -30
        brightness: 1.2
        ambientColor: "#757575"
    }
    DirectionalLight {
        eulerRotation.x: 30
        eulerRotation.y: 150
        brightness: 0.8
    }
    PointLight {
        position: Qt.vector3d(0, 20, 0)
        brightness: 0.3
    }

    Node {
        objectName: "modelHolder"
        scale: Qt.vector3d(panel.currentScaleFactor, panel.currentScaleFactor, panel.currentScaleFactor)
        eulerRotation: Qt.vector3d(-90, 0, -90)
        position: Qt.vector3d(0, -4, 0)
        Loader3D {
            objectName: "handModelLoader"
            sourceComponent: !AppContext.meshAvailable ? null
                             : AppContext.meshSubdir === "k12" ? ccK12Component
                             : AppContext.meshSubdir === "km4" ? ccK20Component
                             : ccK10Component
        }
    }

    Component {
        id: ccK10Component
        K10HandModel {
            meshPrefix: panel.meshPrefix
            isRight: panel.isRight
            thumbRoll: panel.thumbRoll
            thumbAbAd: panel.thumbAbAd
            thumbMCP: panel.thumbMCP
            indexAbAd: panel.indexAbAd
            indexPIP: panel.indexPIP
            middlePIP: panel.middlePIP
            ringAbAd: panel.ringAbAd
            ringPIP: panel.ringPIP
            pinkyAbAd: panel.pinkyAbAd
            pinkyPIP: panel.pinkyPIP
            thumbPIP: panel.thumbPIP
            thumbDIP: panel.thumbDIP
            indexDIP: panel.indexDIP
            middleDIP: panel.middleDIP
            ringDIP: panel.ringDIP
            pinkyDIP: panel.pinkyDIP
        }
    }
    Component {
        id: ccK12Component
        K12HandModel {
            meshPrefix: panel.meshPrefix
            isRight: panel.isRight
            indexAbAd: panel.angleOf("jointAngles", 0)
            indexMCP: panel.angleOf("jointAngles", 1)
            middleAbAd: panel.angleOf("jointAngles", 2)
            middleMCP: panel.angleOf("jointAngles", 3)
            thumbAbAd: panel.angleOf("jointAngles", 4)
            thumbRoll: panel.angleOf("jointAngles", 5)
            indexPIP: panel.angleOf("jointAngles", 6)
            middlePIP: panel.angleOf("jointAngles", 7)
            ringMCP: panel.angleOf("jointAngles", 8)
            pinkyMCP: panel.angleOf("jointAngles", 9)
            thumbPIP: panel.angleOf("jointAngles", 10)
            thumbMCP: panel.angleOf("jointAngles", 11)
            thumbDIP: panel.angleOf("mimicAngles", 0)
            indexDIP: panel.angleOf("mimicAngles", 1)
            middleDIP: panel.angleOf("mimicAngles", 2)
            ringPIP: panel.angleOf("mimicAngles", 3)
            ringDIP: panel.angleOf("mimicAngles", 4)
            pinkyPIP: panel.angleOf("mimicAngles", 5)
            pinkyDIP: panel.angleOf("mimicAngles", 6)
        }
    }
    Component {
        id: ccK20Component
        K20HandModel {
            meshPrefix: panel.meshPrefix
            isRight: panel.isRight
            thumbAbAd: panel.angleOf("jointAngles", 0)
            thumbMCP: panel.angleOf("jointAngles", 1)
            thumbPIP: panel.angleOf("jointAngles", 2)
            thumbDIP: panel.angleOf("jointAngles", 3)
            indexAbAd: panel.angleOf("jointAngles", 4)
            indexMCP: panel.angleOf("jointAngles", 5)
            indexPIP: panel.angleOf("jointAngles", 6)
            indexDIP: panel.angleOf("jointAngles", 7)
            middleAbAd: panel.angleOf("jointAngles", 8)
            middleMCP: panel.angleOf("jointAngles", 9)
            middlePIP: panel.angleOf("jointAngles", 10)
            middleDIP: panel.angleOf("jointAngles", 11)
            ringAbAd: panel.angleOf("jointAngles", 12)
            ringMCP: panel.angleOf("jointAngles", 13)
            ringPIP: panel.angleOf("jointAngles", 14)
            ringDIP: panel.angleOf("jointAngles", 15)
            pinkyAbAd: panel.angleOf("jointAngles", 16)
            pinkyMCP: panel.angleOf("jointAngles", 17)
            pinkyPIP: panel.angleOf("jointAngles", 18)
            pinkyDIP: panel.angleOf("jointAngles", 19)
        }
    }
}
