/*
 * Program entry: hands control to start_application, which never returns.
 */
#include "lib/startup.hpp"

int main() { dorvale::start_application(); }
