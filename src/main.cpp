// The game's entry point. The window and the application come with the kit's
// window layer; until then the program starts and ends at once.
int main() { return 0; }
