/*
 * Passes the command line to run and returns its result as exit status.
 */
#include "app/run.hpp"

int main(int argc, char** argv) { return tessaloom::run(argc, argv); }
