# Alt, F10 and Alt+letter never leave the host in a menu loop: typing still works after them.
new A
press alt+x
press F10
press shift+F10
press alt+F4
press alt+space
press escape
command snap
press F1
command snap
