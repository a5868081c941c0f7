import QtQuick
import QtQuick3D

// The 10-joint hand: a palm and five fingers whose joint nodes turn by the
// bound angles (degrees). Positions are the joint origins in metres, written
// for the right hand; a left hand mirrors the marked Y coordinates, swaps the
// palm and thumb-roll meshes and turns the shared thumb meshes about Z.
Node {
    id: k10Root

    required property string meshPrefix
    required property bool isRight

    property real thumbRoll: 0
    property real thumbAbAd: 0
    property real thumbMCP: 0
    property real indexAbAd: 0
    property real indexPIP: 0
    property real middlePIP: 0
    property real ringAbAd: 0
    property real ringPIP: 0
    property real pinkyAbAd: 0
    property real pinkyPIP: 0

    property real thumbPIP: 0
    property real thumbDIP: 0
    property real indexDIP: 0
    property real middleDIP: 0
    property real ringDIP: 0
    property real pinkyDIP: 0

    readonly property color silverColor: "#F4F5F7"
    readonly property color blueColor: "#F4F5F7"
    readonly property color brownColor: "#F4F5F7"
    readonly property color whiteColor: "#F4F5F7"
    readonly property color greenColor: "#F4F5F7"
    readonly property color orangeColor: "#F4F5F7"

    readonly property real mirrorY: isRight ? 1.0 : -1.0
    readonly property real thumbTurn: isRight ? 0 : 180

    Model {
        objectName: "palm"
        source: k10Root.meshPrefix + (k10Root.isRight ? "r_palm.mesh" : "l_palm.mesh")
        materials: PrincipledMaterial { baseColor: k10Root.silverColor; roughness: 0.4; metalness: 0.1 }
    }

    Node {
        objectName: "thumbRollNode"
        position: Qt.vector3d(0, 0.018529 * k10Root.mirrorY, 0.046851)
        eulerRotation.x: k10Root.thumbRoll
        Model {
            source: k10Root.meshPrefix + (k10Root.isRight ? "r_thumb_roll.mesh" : "l_thumb_roll.mesh")
            materials: PrincipledMaterial { baseColor: k10Root.blueColor; roughness: 0.5; metalness: 0.1 }
        }
        Node {
            objectName: "thumbAbAdNode"
            position: Qt.vector3d(0.020033, 0.004292 * k10Root.mirrorY, 0.00075)
            eulerRotation.z: k10Root.thumbAbAd
            Model {
                objectName: "thumbAbAdModel"
                source: k10Root.meshPrefix + "thumb_abad.mesh"
                eulerRotation.z: k10Root.thumbTurn
                materials: PrincipledMaterial { baseColor: k10Root.blueColor; roughness: 0.5; metalness: 0.1 }
            }
            Node {
                objectName: "thumbMCPNode"
                position: Qt.vector3d(0, 0.0265 * k10Root.mirrorY, -0.0058001)
                eulerRotation.x: k10Root.thumbMCP
                Model {
                    source: k10Root.meshPrefix + "thumb_mcp.mesh"
                    eulerRotation.z: k10Root.thumbTurn
                    materials: PrincipledMaterial { baseColor: k10Root.brownColor; roughness: 0.5; metalness: 0.1 }
                }
                Node {
                    objectName: "thumbPIPNode"
                    position: Qt.vector3d(0, 0.036229 * k10Root.mirrorY, 0.0026606)
                    eulerRotation.x: k10Root.thumbPIP
                    Model {
                        source: k10Root.meshPrefix + "thumb_pip.mesh"
                        eulerRotation.z: k10Root.thumbTurn
                        materials: PrincipledMaterial { baseColor: k10Root.whiteColor; roughness: 0.5; metalness: 0.1 }
                    }
                    Node {
                        objectName: "thumbDIPNode"
                        position: Qt.vector3d(0, 0.026054 * k10Root.mirrorY, -0.008672)
                        eulerRotation.x: k10Root.thumbDIP
                        Model {
                            source: k10Root.meshPrefix + "thumb_dip.mesh"
                            eulerRotation.z: k10Root.thumbTurn
                            materials: PrincipledMaterial { baseColor: k10Root.whiteColor; roughness: 0.5; metalness: 0.1 }
                        }
                    }
                }
            }
        }
    }

    // One finger: a base node (ab/ad, or fixed for the middle finger), then PIP and DIP.
    component Finger: Node {
        id: finger
        property real abad: 0
        property real pip: 0
        property real dip: 0
        property alias pipNode: pipNode
        property alias dipNode: dipNode
        eulerRotation.x: abad
        Model {
            source: k10Root.meshPrefix + "finger_abad.mesh"
            materials: PrincipledMaterial { baseColor: k10Root.greenColor; roughness: 0.5; metalness: 0.1 }
        }
        Node {
            id: pipNode
            position: Qt.vector3d(0.001025, 0, 0.017575)
            eulerRotation.y: finger.pip
            Model {
                source: k10Root.meshPrefix + "finger_pip.mesh"
                materials: PrincipledMaterial { baseColor: k10Root.brownColor; roughness: 0.5; metalness: 0.1 }
            }
            Node {
                id: dipNode
                position: Qt.vector3d(-0.0014266, 0, 0.036)
                eulerRotation.y: finger.dip
                Model {
                    source: k10Root.meshPrefix + "finger_dip.mesh"
                    materials: PrincipledMaterial { baseColor: k10Root.orangeColor; roughness: 0.5; metalness: 0.1 }
                }
            }
        }
    }

    Finger {
        objectName: "indexAbAdNode"
        position: Qt.vector3d(-0.00069782, 0.026958 * k10Root.mirrorY, 0.094423)
        abad: k10Root.indexAbAd
        pip: k10Root.indexPIP
        dip: k10Root.indexDIP
    }
    Finger {
        objectName: "middleAbAdNode"
        position: Qt.vector3d(-0.0031978, 0.0079501 * k10Root.mirrorY, 0.096423)
        pip: k10Root.middlePIP
        dip: k10Root.middleDIP
    }
    Finger {
        objectName: "ringAbAdNode"
        position: Qt.vector3d(-0.0021978, -0.01105 * k10Root.mirrorY, 0.094423)
        abad: k10Root.ringAbAd
        pip: k10Root.ringPIP
        dip: k10Root.ringDIP
    }
    Finger {
        objectName: "pinkyAbAdNode"
        position: Qt.vector3d(-0.00069782, -0.03005 * k10Root.mirrorY, 0.089423)
        abad: k10Root.pinkyAbAd
        pip: k10Root.pinkyPIP
        dip: k10Root.pinkyDIP
    }
}
