// The program's entry: everything it does is started from the application shell.
int main()
{
    return 0;
}
