// placeholder until the simulated library lands
namespace corvane::kaldor { int libraryVersion() { return 1; } }
