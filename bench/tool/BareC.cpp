// The start-up limit: a process that does nothing.
int main()
{
    return 0;
}
