// placeholder
namespace corvane::os { int placeholder() { return 0; } }
