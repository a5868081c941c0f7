#pragma once

// Field positions of a servo parameter row: the nine texts that the servo
// tables hold per register and that DBTableView shows.
namespace ParameterRow {
enum Field {
    Address = 0,   // register address or command code
    Name,          // register name
    InitialValue,  // initial value text
    Access,        // access ("读写")
    Minimum,
    Maximum,
    Unit,
    Explanation,
    Models,        // servo models that have the register
    FieldCount,
    Value = InitialValue  // the servo parameter table keeps the last value read here
};
} // namespace ParameterRow
