.pragma library

// A number with a fixed count of decimals, the count held to what toFixed takes.
function fixed(value, digits) {
    const d = Math.max(0, Math.min(100, Math.floor(digits)))
    return Number(value).toFixed(d)
}
