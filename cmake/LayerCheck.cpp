// Linked with every object of one layer and only the layers below it: a layer that calls
// into a layer above fails to link here.
int main() { return 0; }
