# Front door. `make` builds the release binary; SANITIZE=address|undefined|thread
# or DEBUG=1 picks another build folder and flavour.
JOBS ?= $(shell nproc)
ifdef SANITIZE
  BUILD_DIR ?= build/$(SANITIZE)
  CMAKE_ARGS = -DCMAKE_BUILD_TYPE=Debug -DTALVERN_SANITIZE=$(SANITIZE)
else ifdef DEBUG
  BUILD_DIR ?= build/debug
  CMAKE_ARGS = -DCMAKE_BUILD_TYPE=Debug
else
  BUILD_DIR ?= build/release
  CMAKE_ARGS = -DCMAKE_BUILD_TYPE=Release
endif

.PHONY: all configure run test test-threads bench bench-signature book bitbases perft-full install clean \
  engine-and-tables bitbase-tables book-once

# The Polyglot book of Debian's gnuchess-book package, turned into book.dat.
POLYGLOT_BOOK ?= /usr/share/games/gnuchess/book.bin

# EXE=path also writes the engine there (the build step of testers' scripts).
all: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern talvern-book
ifdef EXE
	cp $(BUILD_DIR)/talvern $(EXE)
endif

configure:
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_ARGS) >/dev/null

# The whole engine a user expects, then the engine itself in this folder:
# the bitbases are made once (their generator is built first, then they are
# generated while the engine builds), and the book once when Debian's
# Polyglot book is there. Later runs only check that they are there.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern_egbbgen egbbso
	@$(MAKE) --no-print-directory -j2 engine-and-tables
	@$(MAKE) --no-print-directory book-once
	./$(BUILD_DIR)/talvern

engine-and-tables: all bitbase-tables

# The bitbases into EGBB_DIR unless a finished run left them there; the
# generator keeps the tables an interrupted run already wrote. Needs
# talvern_egbbgen and egbbso built.
EGBB_STAMP = $(EGBB_DIR)/.complete
bitbase-tables:
	@if [ -f $(EGBB_STAMP) ] && [ -f $(EGBB_DIR)/egbbso.so ]; then exit 0; fi; \
	echo "Making the endgame bitbases in $(EGBB_DIR)/ once (about 180 MB, a minute or two; one line per ending):"; \
	mkdir -p $(EGBB_DIR) && cp $(BUILD_DIR)/egbbso.so $(EGBB_DIR)/egbbso.so && \
	./$(BUILD_DIR)/talvern_egbbgen --keep -j $(JOBS) $(EGBB_DIR) && touch $(EGBB_STAMP)

# book.dat once, from Debian's Polyglot book when it is installed.
book-once:
	@if [ -f book.dat ]; then exit 0; fi; \
	if [ -f "$(POLYGLOT_BOOK)" ]; then ./$(BUILD_DIR)/talvern-book import book.dat $(POLYGLOT_BOOK); \
	else echo "No opening book: $(POLYGLOT_BOOK) is missing (apt-get install gnuchess-book, then make book)."; fi

test: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Only the engine and the search tests, and of those the ones that run several
# search threads: cheap enough to repeat under SANITIZE=thread.
test-threads: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern search_tests
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -R '^Parallel'

book: all
	@if [ ! -f "$(POLYGLOT_BOOK)" ]; then \
	  echo "no Polyglot book at $(POLYGLOT_BOOK): install gnuchess-book (apt-get install gnuchess-book)"; exit 1; fi
	./$(BUILD_DIR)/talvern-book import book.dat $(POLYGLOT_BOOK)

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern_bench
	./$(BUILD_DIR)/talvern_bench

# The search bench's node count against the one the repository records in
# tools/bench/signature (changed on purpose with the commit that changes the
# search); a difference fails with both counts. The shipped strong
# personality, whose rules the default leaves off, has a count of its own
# in tools/bench/signature-strong.
bench-signature: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern_bench
	@for per in default strong; do \
	  file=tools/bench/signature; [ $$per = default ] || file=tools/bench/signature-$$per; \
	  want=$$(cat $$file); \
	  line=$$(BENCH_PERSONALITY=$$per ./$(BUILD_DIR)/talvern_bench search); echo "$$per: $$line"; \
	  got=$$(echo "$$line" | sed -n 's/.* nodes \([0-9]*\),.*/\1/p'); \
	  if [ "$$got" != "$$want" ]; then \
	    echo "bench signature differs: nodes $$got, $$file records $$want"; exit 1; fi; \
	  echo "bench signature ($$per): nodes $$got, as recorded"; \
	done

# Every 3- and 4-man bitbase and the library that reads them, into egbb/ or
# the folder given as EGBB_DIR=path.
EGBB_DIR ?= egbb
bitbases: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern_egbbgen egbbso
	mkdir -p $(EGBB_DIR)
	cp $(BUILD_DIR)/egbbso.so $(EGBB_DIR)/egbbso.so
	./$(BUILD_DIR)/talvern_egbbgen -j $(JOBS) $(EGBB_DIR)
	touch $(EGBB_STAMP)

# The whole published perft suite, to depth 6 unless PERFT_DEPTH says
# otherwise: slow, not part of `make test`. PERFT_SUITE names the EPD file
# with perftN fields; the default is the suite beside a checkout in ../shared.
PERFT_SUITE ?= ../shared/data/perftsuite.epd
PERFT_DEPTH ?= 6
perft-full: configure
	@test -r $(PERFT_SUITE) || { echo "perft-full: cannot read $(PERFT_SUITE); name the suite with PERFT_SUITE=file.epd"; exit 1; }
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern_bench
	./$(BUILD_DIR)/talvern_bench perft-suite $(PERFT_SUITE) $(PERFT_DEPTH)

# The engine into PREFIX/bin and its files into PREFIX/share/talvern, where
# it looks for what the working folder lacks: a GUI can start `talvern` from
# any folder. The bitbases and (with Debian's Polyglot book) the book are
# made first when no earlier run made them, and go along. DESTDIR stages the
# whole tree elsewhere.
PREFIX ?= /usr/local
SHARE_DIR = $(DESTDIR)$(PREFIX)/share/talvern
install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern_egbbgen egbbso
	@$(MAKE) --no-print-directory -j2 engine-and-tables
	@$(MAKE) --no-print-directory book-once
	install -d $(DESTDIR)$(PREFIX)/bin $(SHARE_DIR)/personality
	install -m 755 $(BUILD_DIR)/talvern $(DESTDIR)$(PREFIX)/bin/talvern
	install -m 644 talvern.ini $(SHARE_DIR)/talvern.ini
	install -m 644 personality/*.per $(SHARE_DIR)/personality/
	if [ -f book.dat ]; then install -m 644 book.dat $(SHARE_DIR)/book.dat; fi
	if [ -f egbb/egbbso.so ]; then \
	  install -d $(SHARE_DIR)/egbb && \
	  for f in egbb/egbbso.so egbb/*.egbb; do [ -f "$$f" ] && install -m 644 "$$f" $(SHARE_DIR)/egbb/; done; \
	fi; true

# Games without a GUI (tools/match/runner.py --help): by default the engine
# against itself; MATCH_ARGS replaces the whole set-up.
.PHONY: match tune
MATCH_ARGS ?= --engine "name=talvern cmd=$(BUILD_DIR)/talvern" --engine "name=talvern-2 cmd=$(BUILD_DIR)/talvern" \
  --openings tools/match/openings.epd --games 20 --tc 10+0.1
match: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern talvern-referee
	python3 tools/match/runner.py --referee $(BUILD_DIR)/talvern-referee $(MATCH_ARGS)

# An SPSA run (tools/tune/spsa.py --help); run again with the same TUNE_OUT to
# resume it.
TUNE_OUT ?= tune
TUNE_ARGS ?= --param king_safety_scale --param mobility_scale --param passed_pawn_scale \
  --openings tools/match/openings.epd --iterations 1000 --tc 2+0.02
tune: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern talvern-referee
	python3 tools/tune/spsa.py --engine $(BUILD_DIR)/talvern --referee $(BUILD_DIR)/talvern-referee \
	  --out $(TUNE_OUT) $(TUNE_ARGS)

# Quiet positions from the engine's games against itself, for fitting the
# evaluation (tools/texel/positions_main.cpp): into TEXEL_DATA (out of git),
# one file per worker; the same command again resumes an interrupted run.
# TEXEL_CPUS=12,13 pins the workers. The bitbases are made first when missing.
TEXEL_DATA ?= build/texel-data
TEXEL_GAMES ?= 60000
TEXEL_NODES ?= 3000
TEXEL_SEED ?= 1
TEXEL_JOBS ?= $(JOBS)
TEXEL_CPUS ?=
.PHONY: texel-data
texel-data: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern-positions
	@if [ ! -f egbb/egbbso.so ]; then $(MAKE) bitbases JOBS=$(JOBS); fi
	$(if $(TEXEL_CPUS),taskset -c $(TEXEL_CPUS)) ./$(BUILD_DIR)/talvern-positions play $(TEXEL_DATA) \
	  --games $(TEXEL_GAMES) --nodes $(TEXEL_NODES) --seed $(TEXEL_SEED) -j $(TEXEL_JOBS) --egbb egbb/

# Fits the evaluation's weights to TEXEL_DATA (tools/texel/tuner_main.cpp):
# state and history in TEXEL_STATE (the same command again resumes), the
# fitted personality into TEXEL_OUT, the error curves into history.svg.
TEXEL_STATE ?= build/texel-tune
TEXEL_OUT ?= $(TEXEL_STATE)/tuned_eval.per
TEXEL_TUNE_ARGS ?= --epochs 300 --relinearize 300 --one-sided --limit 1000000 --held-limit 150000 --rate 0.5
.PHONY: texel-tune
texel-tune: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern-tuner
	$(if $(TEXEL_CPUS),taskset -c $(TEXEL_CPUS)) ./$(BUILD_DIR)/talvern-tuner $(TEXEL_STATE) --data $(TEXEL_DATA) \
	  -j $(TEXEL_JOBS) --egbb egbb/ --out $(TEXEL_OUT) $(TEXEL_TUNE_ARGS)
	python3 tools/texel/plot_history.py $(TEXEL_STATE)/history.csv $(TEXEL_STATE)/history.svg

# Random sessions against the engine for FUZZ_SECONDS (tools/fuzz/fuzz.py):
# UCI and xboard games with stops, ponderhits, quits and bursts in one write,
# damaged books and damaged bitbases (the 3-man tables are made first). Add
# SANITIZE=address,undefined to fuzz a sanitizer build; FUZZ_SEED repeats a
# run, FUZZ_KINDS picks some of uci,xboard,book,bitbase. Findings go to
# fuzz-findings/.
FUZZ_SECONDS ?= 300
FUZZ_KINDS ?= uci,xboard,book,bitbase
fuzz: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvern talvern-book egbbso talvern_egbbgen
	./$(BUILD_DIR)/talvern_egbbgen --keep -j $(JOBS) build/egbb-tables kqk krk kpk kbk knk >/dev/null
	python3 tools/fuzz/fuzz.py $(BUILD_DIR)/talvern --seconds $(FUZZ_SECONDS) --kinds $(FUZZ_KINDS) \
	  --tables build/egbb-tables $(if $(FUZZ_SEED),--seed $(FUZZ_SEED))

clean:
	rm -rf build
