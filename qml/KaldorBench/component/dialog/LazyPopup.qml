import QtQml

// A dialog or popup built the first time it is asked for and kept from then
// on: a window holds several it may never open, and built with the window
// each one costs its first frame. What is built is a child of `owner`, so it
// goes with the owner, is placed in it as a popup declared in it would be,
// and is found among its children once built.
QtObject {
    required property Component component
    required property QtObject owner

    // The popup, once built; null before.
    readonly property QtObject built: _built
    property QtObject _built: null

    // The popup, built now if it was not yet.
    function get() {
        if (!_built)
            _built = component.createObject(owner)
        return _built
    }
}
