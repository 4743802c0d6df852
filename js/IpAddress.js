// The format of an address entered by hand (imported as IpAddress).
.pragma library

// True for four parts separated by ".", each of 1 to 3 decimal digits with a
// value from 0 to 255 ("010.0.0.1" too).
function isValid(text) {
    var parts = String(text).split(".")
    if (parts.length !== 4)
        return false
    for (var i = 0; i < parts.length; ++i) {
        if (!/^[0-9]{1,3}$/.test(parts[i]) || parseInt(parts[i], 10) > 255)
            return false
    }
    return true
}
