// Entry point used until the desktop host provides its own.
int main() { return 0; }
