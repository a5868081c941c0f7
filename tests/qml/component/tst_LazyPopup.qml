import QtQuick
import QtQuick.Controls.Basic
import QtTest
import KaldorBench

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: ownerComp
        Item {
            id: dialogOwner
            x: 20
            y: 30
            width: 100
            height: 80
            property alias lazy: lazyDialog
            LazyPopup {
                id: lazyDialog
                owner: dialogOwner
                component: Component {
                    UserDialog {
                        objectName: "lazyDialog"
                        width: 300
                        title: "保存动作"
                        property string typed: ""
                    }
                }
            }
        }
    }

    Component {
        id: popupOwnerComp
        Item {
            id: popupOwner
            x: 40
            y: 50
            width: 200
            height: 100
            property alias lazy: lazyPopup
            LazyPopup {
                id: lazyPopup
                owner: popupOwner
                component: Component {
                    Popup {
                        objectName: "lazyPlainPopup"
                        x: 10
                        y: 20
                        width: 50
                        height: 40
                    }
                }
            }
        }
    }

    TestCase {
        name: "LazyPopup"
        when: windowShown

        function test_builtOnceWhenAskedFor() {
            var owner = createTemporaryObject(ownerComp, root)
            compare(owner.lazy.built, null)

            var dialog = owner.lazy.get()
            verify(dialog)
            compare(owner.lazy.built, dialog)
            compare(dialog.objectName, "lazyDialog")

            // Kept from then on, with what was set on it.
            dialog.typed = "我的动作"
            compare(owner.lazy.get(), dialog)
            compare(owner.lazy.get().typed, "我的动作")
        }

        function test_dialogOpensOverTheWindow() {
            var owner = createTemporaryObject(ownerComp, root)
            var dialog = owner.lazy.get()
            dialog.open()
            tryCompare(dialog, "opened", true)
            // The dialog's own placement holds: centred over the whole window.
            compare(dialog.parent.width, root.width)
            verify(Math.abs(dialog.x - (dialog.parent.width - dialog.width) / 2) <= 1)
            verify(Math.abs(dialog.y - (dialog.parent.height - dialog.height) / 2) <= 1)
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function test_popupOpensOnItsOwner() {
            var owner = createTemporaryObject(popupOwnerComp, root)
            var popup = owner.lazy.get()
            compare(popup.parent, owner)
            popup.open()
            tryCompare(popup, "opened", true)
            var p = popup.contentItem.parent.mapToItem(root, 0, 0)
            compare(p.x, 50)
            compare(p.y, 70)
            popup.close()
        }

        property bool dialogGone: false

        function test_goesWithItsOwner() {
            var owner = ownerComp.createObject(root)
            var dialog = owner.lazy.get()
            dialogGone = false
            dialog.Component.destruction.connect(function() { dialogGone = true })
            owner.destroy()
            tryCompare(this, "dialogGone", true, 2000, "the dialog outlived its owner")
        }
    }
}
