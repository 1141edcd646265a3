#pragma once

namespace vireon {

/// `import FILE [easy|normal|hard] [--data-dir DIR]`: makes a level of a song file on the
/// command line, as the My music page does, and lists it in the data folder's index. argv[0]
/// is the command word ("import"). Prints the index entry as one JSON line. Returns 0 when
/// imported, 1 when the import failed (why on standard error), 2 on a usage error.
int RunImportCommand(int argc, char** argv);

}  // namespace vireon
