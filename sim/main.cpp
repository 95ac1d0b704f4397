#include <cstdio>

int main(int argc, char** argv) {
  std::printf("usage: %s [--trade-port N] [--push-port N] [--scenario FILE]\n", argc > 0 ? argv[0] : "fxsim");
  return 0;
}
