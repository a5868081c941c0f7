import QtQuick
import QtCharts

// The user main window's motor picture, asked for ahead, once a login begins,
// by the engine prepared for the window: decoded on the engine's image reader
// thread while the password is checked, it is in the engine's picture cache
// when the page asks for it with the same source and fill mode (the cache
// tells pictures apart by both).
//
// The file imports the charts module of the home columns too. An
// engine sets a module's plugin up on its UI thread, which from the page's
// creation on is busy until the window is built; compiled before the page is
// created, this file sets it up while that thread waits for the page, and
// the columns then compile while the page is built (UserMainWindow::setupEngine).
Image {
    asynchronous: true
    fillMode: Image.PreserveAspectFit
}
