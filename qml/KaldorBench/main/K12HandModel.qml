import QtQuick
import QtQuick3D

// The 12-joint hand: twelve actuated and seven coupled joint angles (degrees)
// turn a palm and five fingers. Positions are the joint origins in metres,
// written for the right hand; a left hand mirrors the marked Y coordinates and
// the thumb ab/ad node's X and Z rotations, and loads the "l_" mesh set.
Node {
    id: k12Root

    required property string meshPrefix
    required property bool isRight

    property real thumbRoll: 0
    property real thumbAbAd: 0
    property real thumbMCP: 0
    property real thumbPIP: 0
    property real indexAbAd: 0
    property real indexMCP: 0
    property real indexPIP: 0
    property real middleAbAd: 0
    property real middleMCP: 0
    property real middlePIP: 0
    property real ringMCP: 0
    property real pinkyMCP: 0

    property real thumbDIP: 0
    property real indexDIP: 0
    property real middleDIP: 0
    property real ringPIP: 0
    property real ringDIP: 0
    property real pinkyPIP: 0
    property real pinkyDIP: 0

    readonly property color whiteColor: "#F4F5F7"
    readonly property color tipsColor: "#F4F5F7"
    readonly property color metacarpalsColor: "#F4F5F7"
    readonly property real mirrorY: isRight ? 1.0 : -1.0
    readonly property string handPrefix: isRight ? "r_" : "l_"

    // One joint node with its link; the next joint nests inside it.
    component Joint: Node {
        id: joint
        property string mesh
        property color tint: k12Root.whiteColor
        Model {
            objectName: "link"
            source: k12Root.meshPrefix + k12Root.handPrefix + joint.mesh
            materials: PrincipledMaterial { baseColor: joint.tint; roughness: 0.5; metalness: 0.1 }
        }
    }

    Model {
        objectName: "palm"
        source: k12Root.meshPrefix + k12Root.handPrefix + "hand_base_link.mesh"
        materials: PrincipledMaterial { baseColor: k12Root.whiteColor; roughness: 0.4; metalness: 0.1 }
    }

    Joint {
        objectName: "thumbRollNode"
        mesh: "thumb_metacarpals_base1.mesh"
        position: Qt.vector3d(-0.0075211, 0.022278 * k12Root.mirrorY, 0.040247)
        eulerRotation.x: k12Root.thumbRoll
        Joint {
            objectName: "thumbAbAdNode"
            mesh: "thumb_metacarpals_base2.mesh"
            position: Qt.vector3d(0.035071, 0.0031679 * k12Root.mirrorY, -0.00092914)
            eulerRotation: Qt.vector3d(-0.20341 * 180 / Math.PI * k12Root.mirrorY,
                                       0.20144 * 180 / Math.PI,
                                       0.77017 * 180 / Math.PI * k12Root.mirrorY + k12Root.thumbAbAd)
            Joint {
                objectName: "thumbMCPNode"
                mesh: "thumb_metacarpals.mesh"
                position: Qt.vector3d(0.026935, 1.7509e-05 * k12Root.mirrorY, 0.0068611)
                eulerRotation.y: -0.63678 * 180 / Math.PI + k12Root.thumbMCP
                Joint {
                    objectName: "thumbPIPNode"
                    mesh: "thumb_proximal.mesh"
                    position: Qt.vector3d(0.055705, -4.9999e-05 * k12Root.mirrorY, 0.0076659)
                    eulerRotation.y: k12Root.thumbPIP
                    Joint {
                        objectName: "thumbDIPNode"
                        mesh: "thumb_distal.mesh"
                        position: Qt.vector3d(0.034552, 0.00055 * k12Root.mirrorY, -0.00084913)
                        eulerRotation.y: k12Root.thumbDIP
                        Joint {
                            objectName: "thumbTipNode"
                            mesh: "thumb_distal_vertices_virtual_coordinates.mesh"
                            tint: k12Root.tipsColor
                            position: Qt.vector3d(0.031823, -0.00050001 * k12Root.mirrorY, -0.0052464)
                        }
                    }
                }
            }
        }
    }

    Joint {
        objectName: "indexAbAdNode"
        mesh: "index_metacarpals.mesh"
        tint: k12Root.metacarpalsColor
        position: Qt.vector3d(-0.0103, 0.030778 * k12Root.mirrorY, 0.11935)
        eulerRotation.x: k12Root.indexAbAd
        Joint {
            objectName: "indexMCPNode"
            mesh: "index_proximal.mesh"
            position: Qt.vector3d(0.01047, 0, 0)
            eulerRotation.y: k12Root.indexMCP
            Joint {
                objectName: "indexPIPNode"
                mesh: "index_middle.mesh"
                position: Qt.vector3d(-0.0039371, 0, 0.03983)
                eulerRotation.y: k12Root.indexPIP
                Joint {
                    objectName: "indexDIPNode"
                    mesh: "index_distal.mesh"
                    position: Qt.vector3d(0.0057881, 0, 0.026492)
                    eulerRotation.y: k12Root.indexDIP
                    Joint {
                        objectName: "indexTipNode"
                        mesh: "index_distal_vertices_virtual_coordinates.mesh"
                        tint: k12Root.tipsColor
                        position: Qt.vector3d(-0.013777, 0, 0.02493)
                    }
                }
            }
        }
    }

    Joint {
        objectName: "middleAbAdNode"
        mesh: "middle_metacarpals.mesh"
        tint: k12Root.metacarpalsColor
        position: Qt.vector3d(-0.0103, 0.0066607 * k12Root.mirrorY, 0.11935)
        eulerRotation.x: k12Root.middleAbAd
        Joint {
            objectName: "middleMCPNode"
            mesh: "middle_proximal.mesh"
            position: Qt.vector3d(0.01047, 0, -2.2703e-05)
            eulerRotation.y: k12Root.middleMCP
            Joint {
                objectName: "middlePIPNode"
                mesh: "middle_middle.mesh"
                position: Qt.vector3d(-0.0041959, 0, 0.044846)
                eulerRotation.y: k12Root.middlePIP
                Joint {
                    objectName: "middleDIPNode"
                    mesh: "middle_distal.mesh"
                    // Written so for both hands.
                    position: Qt.vector3d(0.0035929, 1.3238e-05, 0.031617)
                    eulerRotation.y: k12Root.middleDIP
                    Joint {
                        objectName: "middleTipNode"
                        mesh: "middle_distal_vertices_virtual_coordinates.mesh"
                        tint: k12Root.tipsColor
                        position: Qt.vector3d(-0.015456, 0, 0.023925)
                    }
                }
            }
        }
    }

    Joint {
        objectName: "ringMCPNode"
        mesh: "ring_proximal.mesh"
        position: Qt.vector3d(0.0001598, -0.013559 * k12Root.mirrorY, 0.11971)
        eulerRotation.y: k12Root.ringMCP
        Joint {
            objectName: "ringPIPNode"
            mesh: "ring_middle.mesh"
            position: Qt.vector3d(-0.0039295, 0, 0.03983)
            eulerRotation.y: k12Root.ringPIP
            Joint {
                objectName: "ringDIPNode"
                mesh: "ring_distal.mesh"
                position: Qt.vector3d(0.00706, 0, 0.026181)
                eulerRotation.y: k12Root.ringDIP
                Joint {
                    objectName: "ringTipNode"
                    mesh: "ring_distal_vertices_virtual_coordinates.mesh"
                    tint: k12Root.tipsColor
                    position: Qt.vector3d(-0.011211, 0, 0.026185)
                }
            }
        }
    }

    Joint {
        objectName: "pinkyMCPNode"
        mesh: "pinky_proximal.mesh"
        position: Qt.vector3d(0.0001598, -0.033617 * k12Root.mirrorY, 0.11271)
        eulerRotation.y: k12Root.pinkyMCP
        Joint {
            objectName: "pinkyPIPNode"
            mesh: "pinky_middle.mesh"
            position: Qt.vector3d(-0.0039295, 0, 0.03983)
            eulerRotation.y: k12Root.pinkyPIP
            Joint {
                objectName: "pinkyDIPNode"
                mesh: "pinky_distal.mesh"
                position: Qt.vector3d(0.00706, 0, 0.026181)
                eulerRotation.y: k12Root.pinkyDIP
                Joint {
                    objectName: "pinkyTipNode"
                    mesh: "pinky_distal_vertices_virtual_coordinates.mesh"
                    tint: k12Root.tipsColor
                    position: Qt.vector3d(-0.011211, 0, 0.026185)
                }
            }
        }
    }
}
