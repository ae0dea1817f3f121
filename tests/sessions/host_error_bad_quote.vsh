# expect-exit: 2
echo "open
