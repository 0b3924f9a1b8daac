// The game's entry point. The application start-up is wired in here as the layers below it come up.
int main()
{
    return 0;
}
