// The view's page, built into the checker from tools/portcheck/view_page/
// (view_page.html, .css, .js): the whole HTML, with its style, script and
// Content-Security-Policy in place and "{{DATA}}" where the packed
// recording goes.
#ifndef PORTCHECK_VIEW_PAGE_H
#define PORTCHECK_VIEW_PAGE_H

#include <string>

std::string ViewPageTemplate();

#endif
