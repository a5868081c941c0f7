import QtQuick
import QtQuick3D

// The 20-joint hand: four joints per finger, each with an angle of its own
// (degrees). Positions are the joint origins in metres, written for the right
// hand; a left hand mirrors the five finger-base Y coordinates and the thumb
// base's X and Z rotations. Both hands use the same mesh files.
Node {
    id: k20Root

    required property string meshPrefix
    required property bool isRight

    property real thumbAbAd: 0
    property real thumbMCP: 0
    property real thumbPIP: 0
    property real thumbDIP: 0
    property real indexAbAd: 0
    property real indexMCP: 0
    property real indexPIP: 0
    property real indexDIP: 0
    property real middleAbAd: 0
    property real middleMCP: 0
    property real middlePIP: 0
    property real middleDIP: 0
    property real ringAbAd: 0
    property real ringMCP: 0
    property real ringPIP: 0
    property real ringDIP: 0
    property real pinkyAbAd: 0
    property real pinkyMCP: 0
    property real pinkyPIP: 0
    property real pinkyDIP: 0

    readonly property color bodyColor: "#F4F5F7"
    readonly property color tipColor: "#F4F5F7"
    readonly property real mirrorY: isRight ? 1.0 : -1.0

    component Joint: Node {
        id: joint
        property string mesh
        property color tint: k20Root.bodyColor
        Model {
            objectName: "link"
            source: k20Root.meshPrefix + joint.mesh
            materials: PrincipledMaterial { baseColor: joint.tint; roughness: 0.5; metalness: 0.1 }
        }
    }

    // A finger after its ab/ad node: MCP, PIP, DIP and the rigid tip.
    component FingerChain: Joint {
        id: chain
        property real mcp: 0
        property real pip: 0
        property real dip: 0
        property string tipMesh: "index_tip_link.mesh"
        property vector3d tipOffset: Qt.vector3d(-0.0023539, 0, 0.02642)
        property real pipLength: 0.037
        mesh: "index_mcp_link.mesh"
        position: Qt.vector3d(0, 0, 0.013)
        eulerRotation.y: mcp
        Joint {
            objectName: chain.objectName.replace("MCP", "PIP")
            mesh: chain.mesh === "thumb_mcp_link.mesh" ? "thumb_pip_link.mesh" : "index_pip_link.mesh"
            position: Qt.vector3d(0, 0, chain.pipLength)
            eulerRotation.y: chain.pip
            Joint {
                objectName: chain.objectName.replace("MCP", "DIP")
                mesh: chain.mesh === "thumb_mcp_link.mesh" ? "thumb_dip_link.mesh" : "index_dip_link.mesh"
                position: Qt.vector3d(0, 0, 0.025)
                eulerRotation.y: chain.dip
                Joint {
                    objectName: chain.objectName.replace("MCP", "Tip")
                    mesh: chain.tipMesh
                    tint: k20Root.tipColor
                    position: chain.tipOffset
                }
            }
        }
    }

    Model {
        objectName: "palm"
        source: k20Root.meshPrefix + "palm_link.mesh"
        materials: PrincipledMaterial { baseColor: k20Root.bodyColor; roughness: 0.4; metalness: 0.1 }
    }

    Joint {
        objectName: "thumbAbAdNode"
        mesh: "thumb_abad_link.mesh"
        position: Qt.vector3d(0.012617, 0.01931 * k20Root.mirrorY, 0.039155)
        eulerRotation: Qt.vector3d(-0.75827 * 180 / Math.PI * k20Root.mirrorY + k20Root.thumbAbAd,
                                   -0.90202 * 180 / Math.PI,
                                   -1.1896 * 180 / Math.PI * k20Root.mirrorY)
        FingerChain {
            objectName: "thumbMCPNode"
            mesh: "thumb_mcp_link.mesh"
            pipLength: 0.025
            tipMesh: "thumb_tip_link.mesh"
            tipOffset: Qt.vector3d(-0.0051595, 0, 0.041392)
            mcp: k20Root.thumbMCP
            pip: k20Root.thumbPIP
            dip: k20Root.thumbDIP
        }
    }

    Joint {
        objectName: "indexAbAdNode"
        mesh: "index_abad_link.mesh"
        position: Qt.vector3d(0, 0.028497 * k20Root.mirrorY, 0.084121)
        eulerRotation.x: k20Root.indexAbAd
        FingerChain { objectName: "indexMCPNode"; mcp: k20Root.indexMCP; pip: k20Root.indexPIP; dip: k20Root.indexDIP }
    }
    Joint {
        objectName: "middleAbAdNode"
        mesh: "middle_abad_link.mesh"
        position: Qt.vector3d(0, 0.00885 * k20Root.mirrorY, 0.0914)
        eulerRotation.x: k20Root.middleAbAd
        FingerChain { objectName: "middleMCPNode"; mcp: k20Root.middleMCP; pip: k20Root.middlePIP; dip: k20Root.middleDIP }
    }
    Joint {
        objectName: "ringAbAdNode"
        mesh: "ring_abad_link.mesh"
        position: Qt.vector3d(0, -0.01065 * k20Root.mirrorY, 0.0884)
        eulerRotation.x: k20Root.ringAbAd
        FingerChain { objectName: "ringMCPNode"; mcp: k20Root.ringMCP; pip: k20Root.ringPIP; dip: k20Root.ringDIP }
    }
    Joint {
        objectName: "pinkyAbAdNode"
        mesh: "pinky_abad_link.mesh"
        position: Qt.vector3d(0, -0.029503 * k20Root.mirrorY, 0.07947)
        eulerRotation.x: k20Root.pinkyAbAd
        FingerChain { objectName: "pinkyMCPNode"; mcp: k20Root.pinkyMCP; pip: k20Root.pinkyPIP; dip: k20Root.pinkyDIP }
    }
}
