#include "engine/io/Log.h"

int main(int argc, char** argv) {
  eng::log::Info("Vireon starting");
  return 0;
}
