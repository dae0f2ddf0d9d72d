#!/usr/bin/env perl
# Every relative link of the project's Markdown pages resolves: the file or
# folder it names exists inside the tree, and an #anchor names a heading (or
# an id) of the page it points to, spelt as GitHub spells heading anchors.
# Links with a scheme (https:, mailto:) are left alone; text inside code
# spans and fenced blocks is no link.
#
#   perl scripts/check-links.pl [PAGE.md ...]    (default: the tree's pages)
#   perl scripts/check-links.pl --root DIR       every page of the tree at DIR,
#                                                an unpacked release archive say
#
# Exits 1 after listing every broken link, 0 when all resolve.
use strict;
use warnings;
use Cwd qw(abs_path);
use File::Basename qw(dirname);
use File::Spec;

my $given_root;
if (@ARGV && $ARGV[0] eq '--root') {
    (undef, $given_root) = splice(@ARGV, 0, 2);
    die "check-links: --root needs a folder\n" unless defined $given_root && -d $given_root;
}
my $root = abs_path($given_root // dirname(abs_path($0)) . '/..');
chdir $root or die "check-links: cannot enter $root\n";

my @pages = @ARGV;
if (!@pages) {
    # A tree given by --root may lie inside a clone (a build folder) without
    # being part of it: its own files are the pages then.
    my $tracked = !defined $given_root && system('git rev-parse --is-inside-work-tree >/dev/null 2>&1') == 0;
    my $list = $tracked ? 'git ls-files --cached --others --exclude-standard -- "*.md"'
                        : 'find . -path ./build -prune -o -name "*.md" -print';
    @pages = grep { -f $_ } map { chomp; s{^\./}{}r } `$list`;
}

# A page's lines with fenced blocks blanked and code spans removed, so that
# line numbers stay right and nothing quoted as code counts as a link; with
# $keep_code, code spans keep their text (a heading's anchor is made of it).
sub prose_lines {
    my ($page, $keep_code) = @_;
    open(my $in, '<', $page) or return ();
    my ($fence, @lines) = ('');
    while (my $line = <$in>) {
        chomp $line;
        if ($fence eq '' && $line =~ /^ {0,3}(```+|~~~+)/) { $fence = substr($1, 0, 3); push @lines, ''; next }
        if ($fence ne '') { $fence = '' if $line =~ /^ {0,3}\Q$fence\E/; push @lines, ''; next }
        $line =~ s/(`+)(.*?)\1/$keep_code ? $2 : ''/ge;
        push @lines, $line;
    }
    return @lines;
}

# The anchors a page offers: its headings as GitHub turns them into ids
# (lower case, punctuation dropped, blanks to hyphens, repeats numbered),
# and any explicit id or name attribute.
my %anchor_cache;
sub anchors_of {
    my ($page) = @_;
    return $anchor_cache{$page} if $anchor_cache{$page};
    my (%anchors, %seen);
    for my $line (prose_lines($page, 1)) {
        $anchors{$1} = 1 while $line =~ /\b(?:id|name)="([^"]+)"/g;
        next unless $line =~ /^ {0,3}#{1,6}\s+(.*?)\s*#*\s*$/;
        my $text = $1;
        $text =~ s/!?\[([^\]]*)\]\([^)]*\)/$1/g;    # a link in a heading counts by its text
        $text =~ s/<[^>]+>//g;
        my $slug = lc $text;
        $slug =~ s/[^\w\- \x80-\xff]//g;    # bytes of other scripts stay, as GitHub keeps letters
        $slug =~ tr/ /-/;
        my $n = $seen{$slug}++;
        $anchors{$n ? "$slug-$n" : $slug} = 1;
    }
    return $anchor_cache{$page} = \%anchors;
}

sub unescape { my ($s) = @_; $s =~ s/%([0-9A-Fa-f]{2})/chr(hex $1)/ge; return $s }

my ($links, $broken) = (0, 0);
for my $page (@pages) {
    my @lines = prose_lines($page);
    for my $number (1 .. @lines) {
        my $line = $lines[$number - 1];
        my @targets;
        push @targets, $1 while $line =~ /\]\(\s*<?([^)\s>]*)>?(?:\s+(?:"[^"]*"|'[^']*'))?\s*\)/g;
        push @targets, $1 if $line =~ /^ {0,3}\[[^\]]+\]:\s*<?([^\s>]+)>?/;
        push @targets, $1 while $line =~ /\bhref="([^"]*)"/g;
        for my $target (@targets) {
            next if $target =~ /^[A-Za-z][A-Za-z0-9+.-]*:/;
            ++$links;
            my ($path, $anchor) = split /#/, $target, 2;
            my $problem;
            my $file = $page;
            if ($path ne '') {
                $file = $path =~ m{^/} ? substr(unescape($path), 1)
                                        : File::Spec->catfile(dirname($page), unescape($path));
                my $full = abs_path($file);
                if (!-e $file) {
                    $problem = 'no such file or folder';
                } elsif (!defined $full || index("$full/", "$root/") != 0) {
                    $problem = 'outside the tree';
                }
            }
            if (!defined $problem && defined $anchor && $anchor ne '' && $file =~ /\.md$/i && -f $file) {
                $problem = "no heading or id '$anchor' in " . File::Spec->abs2rel(abs_path($file), $root)
                    unless anchors_of($file)->{unescape($anchor)};
            }
            next unless defined $problem;
            ++$broken;
            print STDERR "$page:$number: ($target) $problem\n";
        }
    }
}

my $count = @pages;
if ($broken) {
    print STDERR "check-links: $broken of $links relative links in $count pages do not resolve\n";
    exit 1;
}
print STDERR "check-links: $links relative links in $count pages, all resolve\n";
exit 0;
