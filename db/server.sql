-- Tables of the application server itself: log-in sessions, password hashes, number counters and
-- the record of program entries and exits. Sessions live here so that every server instance in
-- front of the same database agrees on them.

-- Open sessions: a random 128-bit id (hex) for a user, valid until FEC_EXPI.
CREATE TABLE SV_SESIO (
  IDE_SESI VARCHAR(32) NOT NULL,
  COD_USUA VARCHAR(8) NOT NULL,
  FEC_CREA TIMESTAMP NOT NULL,
  FEC_EXPI TIMESTAMP NOT NULL,
  COD_EMPR SMALLINT,
  PRO_TOCO VARCHAR(20),
  NOM_SERV VARCHAR(100),
  DIR_CLIE VARCHAR(60),
  PRIMARY KEY (IDE_SESI)
);

-- Salted PBKDF2-HMAC-SHA256 password hashes (hex), with their iteration count.
CREATE TABLE SV_CLAVE (
  COD_USUA VARCHAR(8) NOT NULL,
  SAL_CLAV VARCHAR(64) NOT NULL,
  HAS_CLAV VARCHAR(128) NOT NULL,
  ITE_CLAV INTEGER NOT NULL,
  ACT_HORA TIMESTAMP,
  PRIMARY KEY (COD_USUA)
);

-- Last number handed out for a numbered column of a table, per company.
CREATE TABLE SV_NUMER (
  COD_EMPR SMALLINT NOT NULL,
  NOM_TABL VARCHAR(30) NOT NULL,
  NOM_COLU VARCHAR(30) NOT NULL,
  ULT_NUME INTEGER NOT NULL,
  PRIMARY KEY (COD_EMPR, NOM_TABL, NOM_COLU)
);

-- Programs started within a session and when they were closed.
CREATE TABLE SV_SALID (
  IDE_SESI VARCHAR(32) NOT NULL,
  COD_PROG VARCHAR(20) NOT NULL,
  FEC_ENTR TIMESTAMP NOT NULL,
  FEC_SALI TIMESTAMP,
  PRIMARY KEY (IDE_SESI, COD_PROG, FEC_ENTR)
);

-- Failed log-ins in a row per user ("u:" and the name) and per address ("a:" and the address),
-- shared by every server of the database: how many, the last one (UTC) and until when further
-- attempts are refused.
CREATE TABLE SV_INTEN (
  CLA_INTE VARCHAR(80) NOT NULL,
  NUM_FALL INTEGER NOT NULL,
  FEC_ULTI TIMESTAMP NOT NULL,
  FEC_BLOQ TIMESTAMP,
  PRIMARY KEY (CLA_INTE)
);

-- The tables each program may write and how: TIP_ESCR "I" insert, "M" modify, "D" delete, each
-- allowed when the user's flag NUM_FLAG (1-9 of the rights string) is "S", or always (0) for a
-- user with rights in the program. Whatever is not listed, no client of the program writes.
CREATE TABLE SV_PRTAB (
  COD_PROG VARCHAR(20) NOT NULL,
  NOM_TABL VARCHAR(30) NOT NULL,
  TIP_ESCR CHAR(1) NOT NULL,
  NUM_FLAG SMALLINT NOT NULL,
  PRIMARY KEY (COD_PROG, NOM_TABL, TIP_ESCR)
);

-- The physical-locations program: its locations and their employees by the user's modify (1),
-- insert (2) and delete (3) flags; the change log only grows; notes for every user of the
-- program; stored reports, charts and merge documents with the print flag (5).
INSERT INTO SV_PRTAB (COD_PROG, NOM_TABL, TIP_ESCR, NUM_FLAG) VALUES
  ('ZPELMAR', 'SO_UBIFI', 'I', 2), ('ZPELMAR', 'SO_UBIFI', 'M', 1), ('ZPELMAR', 'SO_UBIFI', 'D', 3),
  ('ZPELMAR', 'SO_UBIEM', 'I', 2), ('ZPELMAR', 'SO_UBIEM', 'M', 1), ('ZPELMAR', 'SO_UBIEM', 'D', 3),
  ('ZPELMAR', 'GN_LOGBO', 'I', 0),
  ('ZPELMAR', 'GN_NOTAS', 'I', 0), ('ZPELMAR', 'GN_NOTAS', 'M', 0), ('ZPELMAR', 'GN_NOTAS', 'D', 0),
  ('ZPELMAR', 'GN_NFILE', 'I', 0), ('ZPELMAR', 'GN_NFILE', 'M', 0), ('ZPELMAR', 'GN_NFILE', 'D', 0),
  ('ZPELMAR', 'GN_CONOT', 'I', 0), ('ZPELMAR', 'GN_CONOT', 'M', 0), ('ZPELMAR', 'GN_CONOT', 'D', 0),
  ('ZPELMAR', 'GN_DREPO', 'I', 5), ('ZPELMAR', 'GN_DREPO', 'M', 5), ('ZPELMAR', 'GN_DREPO', 'D', 5),
  ('ZPELMAR', 'GN_CWORD', 'I', 5), ('ZPELMAR', 'GN_CWORD', 'M', 5), ('ZPELMAR', 'GN_CWORD', 'D', 5),
  ('ZPELMAR', 'GN_DGRAF', 'I', 5), ('ZPELMAR', 'GN_DGRAF', 'M', 5), ('ZPELMAR', 'GN_DGRAF', 'D', 5);

-- The server's journal of every write it carried out for a client: who (user, session, program),
-- when, what kind (I insert, M modify, D delete, S a statement of "EjecutarSQL"), which table and
-- how many rows. No client reads or writes it; tesmar-cli lists it.
CREATE TABLE SV_BITAC (
  IDE_SESI VARCHAR(32) NOT NULL,
  COD_USUA VARCHAR(8) NOT NULL,
  COD_PROG VARCHAR(20),
  FEC_BITA TIMESTAMP NOT NULL,
  TIP_OPER CHAR(1) NOT NULL,
  NOM_TABL VARCHAR(60),
  NUM_REGI INTEGER NOT NULL
);

-- Every call of a session looks up its user, the user's companies and rights, and the program's
-- tables by their code in upper case, whatever case the rows were written in.
CREATE INDEX GN_USUAR_MAYUS ON GN_USUAR (UPPER(COD_USUA));
CREATE INDEX GN_UEMPR_MAYUS ON GN_UEMPR (UPPER(COD_USUA));
CREATE INDEX SV_PERMI_MAYUS ON SV_PERMI (UPPER(COD_USUA), UPPER(COD_PROG));
CREATE INDEX SV_PRTAB_MAYUS ON SV_PRTAB (UPPER(COD_PROG));
