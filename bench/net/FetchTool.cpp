// `vireon-fetch-tool URL --out PATH [--size N] [--md5 HEX]`: the fetch command on its own, so
// its peak memory can be measured apart from anything else.
#include "engine/io/Log.h"
#include "game/net/FetchCommand.h"

int main(int argc, char** argv) {
  eng::log::SetConsole(false);
  return vireon::RunFetchCommand(argc, argv);
}
