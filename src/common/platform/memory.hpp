#pragma once
// Memory the process has freed but the allocator still holds.

namespace tessaloom::platform {

// Hands freed heap memory back to the system. A large call (a big JSON value is many small
// blocks) would otherwise leave the process that much larger for the rest of its life.
void return_free_memory_to_system();

}  // namespace tessaloom::platform
