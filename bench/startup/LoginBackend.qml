pragma Singleton
import QtQuick

// What the login page reads of its backend, as the tool's backend answers on
// a first start (no account table yet): the page shown without the tool.
QtObject {
    readonly property var languages: ["中文", "English"]
    property int languageIndex: 0
    readonly property bool loggedIn: false
    readonly property string defaultAccount: ""
    readonly property bool loginFailed: false
    readonly property bool busy: false
    readonly property bool windowsLibraryFailed: false
    function login(user, password) {}
}
