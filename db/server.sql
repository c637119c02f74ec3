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
