# What pack says and still packs: a date outside 1980-2107 is clamped, an empty folder is left
# out (an archive holds files only), a name long enough to pass Windows' 260 characters below a
# typical folder is warned about, and so is a name that Windows cannot create (once for a folder
# of several files); --exclude leaves paths out, by any one name or by the whole path.
mkdir -p t/empty t/build/obj t/docs t/man/ab:c
printf 'q' >'t/man/why?' && printf '.' >t/man/trail. && printf 'c' >t/man/Con.txt
printf '1' >t/man/ab:c/1 && printf '2' >t/man/ab:c/2 && printf 'l' >t/man/lpt10
touch -d '2001-02-03 04:05:06' t/man/* t/man/*/*
printf 'old' >t/old.txt
touch -d '1975-05-05 05:05:05' t/old.txt
printf 'new' >t/new.txt
touch -d '2001-02-03 04:05:06' t/new.txt
printf 'o' >t/build/obj/main.o
printf 'c' >t/build/main.c
printf 'd' >t/docs/guide.txt
long=$(printf '%0210d' 0)
printf 'l' >t/$long
touch -d '2001-02-03 04:05:06' t/build/main.c t/docs/guide.txt t/$long
quarnel pack -o t.zolt -C t --exclude '*.o' --exclude 'docs/*' .
echo "pack: $?"
quarnel list t.zolt
