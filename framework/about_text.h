// Builds an about text at compile time: the title, the credit line, the web and e-mail lines and the
// description paragraphs, each separated by an empty line, with no line break at the end.
#pragma once

#include "zol_author.h"

#define ZOL_ABOUT_JOIN_1(a) a
#define ZOL_ABOUT_JOIN_2(a, b) a "\n\n" b
#define ZOL_ABOUT_JOIN_3(a, b, c) a "\n\n" b "\n\n" c
#define ZOL_ABOUT_JOIN_4(a, b, c, d) a "\n\n" b "\n\n" c "\n\n" d
#define ZOL_ABOUT_JOIN_5(a, b, c, d, e) a "\n\n" b "\n\n" c "\n\n" d "\n\n" e
#define ZOL_ABOUT_JOIN_6(a, b, c, d, e, f) a "\n\n" b "\n\n" c "\n\n" d "\n\n" e "\n\n" f
#define ZOL_ABOUT_PICK(_1, _2, _3, _4, _5, _6, name, ...) name
#define ZOL_ABOUT_PARAGRAPHS(...)                                                                     \
  ZOL_ABOUT_PICK(__VA_ARGS__, ZOL_ABOUT_JOIN_6, ZOL_ABOUT_JOIN_5, ZOL_ABOUT_JOIN_4, ZOL_ABOUT_JOIN_3, \
                 ZOL_ABOUT_JOIN_2, ZOL_ABOUT_JOIN_1, unused)                                          \
  (__VA_ARGS__)

// ZOL_ABOUT(title, release date as 15-Dec-05, paragraph, ...): one to six paragraphs.
#define ZOL_ABOUT(title, releaseDate, ...)                                                                         \
  title "\nBy " ZOL_AUTHOR_NAME ", " releaseDate "\n\nWebsite: " ZOL_AUTHOR_WEBSITE "\n\nEmail: " ZOL_AUTHOR_EMAIL \
        "\n\n" ZOL_ABOUT_PARAGRAPHS(__VA_ARGS__)
