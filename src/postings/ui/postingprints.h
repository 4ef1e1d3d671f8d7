#pragma once

// Plugs the cash book and the list of postings into the posting register's F9.
void registerPostingPrints();
