pragma Singleton
import QtQml

// How the aging cards read the numbers typed into their fields.
QtObject {
    // The integer a text begins with (leading blanks and a sign allowed), or
    // NaN when it begins with no digits.
    function leadingInt(text) {
        var m = /^\s*([+-]?\d+)/.exec(String(text))
        return m ? parseInt(m[1], 10) : NaN
    }
}
