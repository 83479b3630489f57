// Process entry of the databin tool.
#include "cli/command_table.h"

int main(int argc, char** argv) { return cli::runEntry(argc, argv); }
